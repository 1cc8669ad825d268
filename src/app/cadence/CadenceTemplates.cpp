#include "app/cadence/CadenceTemplates.h"

#include "app/cadence/CD_ParamSet.h"
#include "app/cadence/CD_ReadScore.h"
#include "app/cadence/CD_RideMain.h"
#include "app/cadence/CD_RunMain.h"
#include "app/cadence/CD_SaveScore.h"
#include "app/framework/UiBuild.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/language/UI_Language.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Layout.h"

using engine::Color;
using engine::GameObject;

namespace cadence {
namespace {

const uib::Theme& kTheme = uib::Theme::Default();

// Gives an empty template for an unregistered name, which tests as false, so callers can try
// another name or leave the feature unavailable.
engine::Template Named(GameObject& root, const char* name) {
  auto& reg = root.scene().templates();
  return reg.Has(name) ? reg.Get(name) : engine::Template();
}

// The cards stand in the middle of the screen; their rows stack from the top and share the card's width.
constexpr float kCardPadding = 32;
constexpr float kButtonText = 32;

GameObject& Card(GameObject& parent, engine::Vec2 size) {
  return uib::Card(parent, "Card", uib::kCenter, {0, 0}, size, kCardPadding, kTheme.spacing);
}

GameObject& Row(GameObject& column, const std::string& name, float height, float spacing = 16) {
  return uib::Row(column, name, {.height = height, .flexWidth = 1}, spacing);
}

// A share of its row's width, at the row's full height.
uib::Fit Share(float flexibleWidth) { return {.width = 0, .flexWidth = flexibleWidth, .flexHeight = 1}; }

// A line of text across the whole card.
engine::Text& Line(GameObject& column, const std::string& name, const std::string& text, float height,
                   float fontSize, Color color) {
  return uib::Label(Row(column, name + "Row", height), name, text, Share(1), fontSize, color,
                    engine::Text::Align::MiddleCenter);
}

engine::Button& RowButton(GameObject& row, const std::string& name, const std::string& caption, Color color) {
  return uib::Button(row, name, caption, Share(1), kButtonText, color);
}

// A row with a caption on its left half; the right half is the caller's.
GameObject& CaptionedRow(GameObject& card, const std::string& name, const std::string& caption, float height,
                         float captionSize) {
  GameObject& row = Row(card, name + "Row", height);
  uib::Label(row, name + "Caption", caption, Share(1), captionSize, kTheme.muted);
  return row;
}

// A captioned figure, bold and to the right.
engine::Text* ValueRow(GameObject& card, const std::string& name, const std::string& caption, float height,
                       float captionSize, float valueSize) {
  GameObject& row = CaptionedRow(card, name, caption, height, captionSize);
  auto& v = uib::Label(row, name, "0", Share(1), valueSize, kTheme.ink, engine::Text::Align::MiddleRight);
  v.bold = true;
  return &v;
}

// The three figures of a play, their objects named prefix + "Score", "Time" and "Length".
struct FigureSizes {
  float row, caption, value;
};
void Figures(GameObject& card, const std::string& prefix, const std::string& countCaption, FigureSizes s,
             engine::Text*& count, engine::Text*& time, engine::Text*& length) {
  count = ValueRow(card, prefix + "Score", countCaption, s.row, s.caption, s.value);
  time = ValueRow(card, prefix + "Time", UI_Language::CadenceTime, s.row, s.caption, s.value);
  length = ValueRow(card, prefix + "Length", UI_Language::CadenceDistance, s.row, s.caption, s.value);
}

void AddCamera(GameObject& root) {
  GameObject& cam = root.AddChild("Main Camera");
  cam.transform().localPosition = {0, 0, -10};
  auto& c = cam.AddComponent<engine::Camera>();
  c.orthographicSize = 5;
  c.background = Color::Rgb(34, 52, 84);
}

void BuildSport(GameObject& root, CD_SportMain& main, const std::string& title, const std::string& countCaption) {
  AddCamera(root);
  GameObject& canvas = root.AddChild("Canvas");
  uib::Canvas(canvas);
  GameObject& card = Card(canvas, {760, 560});
  Line(card, "Title", title, 70, 44, kTheme.ink).bold = true;
  Figures(card, "Run", countCaption, {70, 30, 40}, main.RunScore, main.RunTime, main.RunLength);
  main.statusText = &Line(card, "Status", "", 50, 20, kTheme.warning);
  GameObject& buttons = Row(card, "Buttons", 80, 30);
  auto& param = RowButton(buttons, "ParamButton", UI_Language::CadenceParams, kTheme.game);
  auto& exit = RowButton(buttons, "ExitButton", UI_Language::Exit, kTheme.neutral);
  main.exitButton = &exit;
  param.onClick.AddListener([&main] { main.OnSetParam(); });
  exit.onClick.AddListener([&main] { main.OnEndGame(); });
  main.p_SetParam = Named(root, "CD_ParamSet");
  main.p_ModeSlect = Named(root, "UIG_ModeSlect");
  if (!main.p_ModeSlect) main.p_ModeSlect = Named(root, "UIG_Cadence");
}

void BuildParamSet(GameObject& root) {
  root.AddComponent<engine::RectTransform>().Stretch();
  auto& dim = root.AddComponent<engine::Image>();
  dim.color = Color::Rgb(10, 14, 24, 0.7f);
  auto& panel = root.AddComponent<CD_ParamSet>();
  GameObject& card = Card(root, {760, 600});
  Line(card, "Title", UI_Language::CadenceParamTitle, 64, 38, kTheme.ink).bold = true;
  auto field = [&](const char* name, const std::string& caption, engine::InputField*& out) {
    GameObject& row = CaptionedRow(card, name, caption, 68, 28);
    auto& f = uib::Input(row, name, "0-255", uib::kCenter, {0, 0}, {200, 60},
                             engine::InputField::ContentType::IntegerNumber);
    f.characterLimit = 3;
    uib::Place(f.gameObject(), Share(1));
    out = &f;
  };
  field("TrunSensitive", UI_Language::CadenceTurnSensitivity, panel.TrunSensitive);
  field("RunSpeed", UI_Language::CadenceRunSpeed, panel.RunSpeed);
  field("FastSpeed", UI_Language::CadenceFastSpeed, panel.FastSpeed);
  panel.messageText = &Line(card, "Message", "", 56, 22, kTheme.warning);
  GameObject& buttons = Row(card, "Buttons", 76, 20);
  auto& set = RowButton(buttons, "SetButton", UI_Language::CadenceParamSet, kTheme.go);
  auto& reset = RowButton(buttons, "ResetButton", UI_Language::CadenceParamReset, kTheme.game);
  auto& close = RowButton(buttons, "CloseButton", UI_Language::CadenceParamClose, kTheme.neutral);
  close.cancel = true;
  set.onClick.AddListener([&panel] { panel.SetParam(); });
  reset.onClick.AddListener([&panel] { panel.ResetParam(); });
  close.onClick.AddListener([&panel] { panel.OnExit(); });
}

void BuildSaveScore(GameObject& root) {
  // Laid over the menu it is added to, covering it, so the menu cannot be used until the score is dealt with.
  root.AddComponent<engine::RectTransform>().Stretch();
  root.AddComponent<engine::Image>().color = Color::Rgb(10, 14, 24, 0.7f);
  auto& panel = root.AddComponent<CD_SaveScore>();
  GameObject& card = Card(root, {760, 600});
  Line(card, "Title", UI_Language::CadenceStoredScore, 60, 34, kTheme.ink).bold = true;
  panel.SportType = &Line(card, "SportType", "", 56, 32, kTheme.game);
  Figures(card, "Sport", UI_Language::CadenceCount, {62, 28, 34}, panel.SportScore, panel.SportTime,
          panel.SportLength);
  panel.statusText = &Line(card, "Status", "", 44, 20, kTheme.warning);
  GameObject& buttons = Row(card, "Buttons", 76, 30);
  auto& save = RowButton(buttons, "SaveButton", UI_Language::CadenceSave, kTheme.go);
  auto& discard = RowButton(buttons, "DiscardButton", UI_Language::CadenceDiscard, kTheme.neutral);
  panel.saveButton = &save;
  panel.discardButton = &discard;
  save.onClick.AddListener([&panel] { panel.OnExit(); });
  discard.onClick.AddListener([&panel] { panel.OnDiscard(); });
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  // The two live screens go through SimConnectBootstrap, while the panels below are registered
  // directly, since they open over a screen that is already there.
  SimConnectBootstrap::Register(registry, "CD_RunMain", [](GameObject& root) {
    auto& main = root.AddComponent<CD_RunMain>();
    BuildSport(root, main, UI_Language::CadenceRunTitle, UI_Language::CadenceSteps);
  });
  SimConnectBootstrap::Register(registry, "CD_RideMain", [](GameObject& root) {
    auto& main = root.AddComponent<CD_RideMain>();
    BuildSport(root, main, UI_Language::CadenceRideTitle, UI_Language::CadenceRevolutions);
  });
  registry.Register("CD_ParamSet", BuildParamSet);
  registry.Register("CD_SaveScore", BuildSaveScore);
}

}  // namespace cadence
