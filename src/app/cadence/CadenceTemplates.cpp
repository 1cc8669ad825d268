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
const Color& kInk = kTheme.ink;
const Color& kCaption = kTheme.muted;
const Color& kBlue = kTheme.game;
const Color& kGrey = kTheme.neutral;
const Color& kGreen = kTheme.go;
const Color& kWarn = kTheme.warning;

engine::Template Named(GameObject& root, const char* name) {
  auto& reg = root.scene().templates();
  return reg.Has(name) ? reg.Get(name) : engine::Template();
}

// A card in the middle of its parent whose children stack from the top.
GameObject& Card(GameObject& parent, engine::Vec2 size, Color color) {
  GameObject& card = uib::Box(parent, "Card", uib::kCenter, {0, 0}, size);
  auto& bg = card.AddComponent<engine::Image>();
  bg.color = color;
  bg.cornerRadius = 24;
  auto& col = card.AddComponent<engine::VerticalLayoutGroup>();
  col.padding = engine::Padding::All(32);
  col.spacing = 14;
  col.childForceExpandWidth = true;
  return card;
}

GameObject& Row(GameObject& column, const std::string& name, float height, float spacing = 16) {
  GameObject& row = column.AddChild(name);
  row.AddComponent<engine::RectTransform>();
  auto& e = row.AddComponent<engine::LayoutElement>();
  e.preferredHeight = height;
  e.flexibleWidth = 1;
  auto& h = row.AddComponent<engine::HorizontalLayoutGroup>();
  h.spacing = spacing;
  h.childForceExpandHeight = true;
  return row;
}

void Fill(GameObject& o, float flexibleWidth, float preferredHeight = -1) {
  auto& e = o.AddComponent<engine::LayoutElement>();
  e.flexibleWidth = flexibleWidth;
  e.preferredWidth = 0;
  e.flexibleHeight = 1;
  e.preferredHeight = preferredHeight;
}

engine::Text& Cell(GameObject& row, const std::string& name, const std::string& text, float flexibleWidth,
                   float fontSize, Color color, engine::Text::Align align) {
  GameObject& o = row.AddChild(name);
  o.AddComponent<engine::RectTransform>();
  Fill(o, flexibleWidth);
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

// A line of text across the whole card.
engine::Text& Line(GameObject& column, const std::string& name, const std::string& text, float height,
                   float fontSize, Color color) {
  GameObject& row = Row(column, name + "Row", height);
  return Cell(row, name, text, 1, fontSize, color, engine::Text::Align::MiddleCenter);
}

engine::Button& RowButton(GameObject& row, const std::string& name, const std::string& caption, Color color) {
  engine::Button& b = uib::Button(row, name, caption, uib::kCenter, {0, 0}, {200, 72}, color);
  Fill(b.gameObject(), 1);
  return b;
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
  GameObject& card = Card(canvas, {760, 560}, Color::Rgb(248, 249, 252));
  Line(card, "Title", title, 70, 44, kInk).bold = true;
  auto value = [&](const char* name, const std::string& caption, engine::Text*& out) {
    GameObject& row = Row(card, std::string(name) + "Row", 70);
    Cell(row, std::string(name) + "Caption", caption, 1, 30, kCaption, engine::Text::Align::MiddleLeft);
    auto& v = Cell(row, name, "0", 1, 40, kInk, engine::Text::Align::MiddleRight);
    v.bold = true;
    out = &v;
  };
  value("RunScore", countCaption, main.RunScore);
  value("RunTime", UI_Language::CadenceTime, main.RunTime);
  value("RunLength", UI_Language::CadenceDistance, main.RunLength);
  main.statusText = &Line(card, "Status", "", 50, 20, kWarn);
  GameObject& buttons = Row(card, "Buttons", 80, 30);
  auto& param = RowButton(buttons, "ParamButton", UI_Language::CadenceParams, kBlue);
  auto& exit = RowButton(buttons, "ExitButton", UI_Language::Exit, kGrey);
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
  GameObject& card = Card(root, {760, 600}, Color::Rgb(248, 249, 252));
  Line(card, "Title", UI_Language::CadenceParamTitle, 64, 38, kInk).bold = true;
  auto field = [&](const char* name, const std::string& caption, engine::InputField*& out) {
    GameObject& row = Row(card, std::string(name) + "Row", 68);
    Cell(row, std::string(name) + "Caption", caption, 1, 28, kCaption, engine::Text::Align::MiddleLeft);
    auto& f = uib::Input(row, name, "0-255", uib::kCenter, {0, 0}, {200, 60},
                             engine::InputField::ContentType::IntegerNumber);
    f.characterLimit = 3;
    Fill(f.gameObject(), 1);
    out = &f;
  };
  field("TrunSensitive", UI_Language::CadenceTurnSensitivity, panel.TrunSensitive);
  field("RunSpeed", UI_Language::CadenceRunSpeed, panel.RunSpeed);
  field("FastSpeed", UI_Language::CadenceFastSpeed, panel.FastSpeed);
  panel.messageText = &Line(card, "Message", "", 56, 22, kWarn);
  GameObject& buttons = Row(card, "Buttons", 76, 20);
  auto& set = RowButton(buttons, "SetButton", UI_Language::CadenceParamSet, kGreen);
  auto& reset = RowButton(buttons, "ResetButton", UI_Language::CadenceParamReset, kBlue);
  auto& close = RowButton(buttons, "CloseButton", UI_Language::CadenceParamClose, kGrey);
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
  GameObject& card = Card(root, {760, 600}, Color::Rgb(248, 249, 252));
  Line(card, "Title", UI_Language::CadenceStoredScore, 60, 34, kInk).bold = true;
  panel.SportType = &Line(card, "SportType", "", 56, 32, kBlue);
  auto value = [&](const char* name, const std::string& caption, engine::Text*& out) {
    GameObject& row = Row(card, std::string(name) + "Row", 62);
    Cell(row, std::string(name) + "Caption", caption, 1, 28, kCaption, engine::Text::Align::MiddleLeft);
    auto& v = Cell(row, name, "0", 1, 34, kInk, engine::Text::Align::MiddleRight);
    v.bold = true;
    out = &v;
  };
  value("SportScore", UI_Language::CadenceCount, panel.SportScore);
  value("SportTime", UI_Language::CadenceTime, panel.SportTime);
  value("SportLength", UI_Language::CadenceDistance, panel.SportLength);
  panel.statusText = &Line(card, "Status", "", 44, 20, kWarn);
  GameObject& buttons = Row(card, "Buttons", 76, 30);
  auto& save = RowButton(buttons, "SaveButton", UI_Language::CadenceSave, kGreen);
  auto& discard = RowButton(buttons, "DiscardButton", UI_Language::CadenceDiscard, kGrey);
  panel.saveButton = &save;
  panel.discardButton = &discard;
  save.onClick.AddListener([&panel] { panel.OnExit(); });
  discard.onClick.AddListener([&panel] { panel.OnDiscard(); });
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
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
