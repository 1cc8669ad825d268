#include "app/framework/score/ScoreLayouts.h"

#include "app/language/UI_Language.h"

#include "app/framework/UiBuild.h"
#include "app/framework/score/GameEndPanel.h"
#include "app/framework/score/GameRunDisplay.h"
#include "app/framework/score/PlayHint.h"
#include "engine/Scene.h"

using engine::Color;
using engine::GameObject;

namespace score {

GameObject& AddScoreDisplayObject(GameObject& gameMain) {
  GameObject& canvas = gameMain.AddChild("ScoreCanvas");
  uib::Canvas(canvas).sortingOrder = 10;
  GameObject& display = canvas.AddChild("ScoreDisplay");
  display.AddComponent<engine::RectTransform>().Stretch();
  return display;
}

void LayoutScoreDisplay(GameObject& obj, GameRunDisplay& display, std::function<void()> onEnd) {
  GameObject& bar = uib::Box(obj, "Bar", uib::kTopLeft, {16, -16}, {330, 110});
  auto& bg = bar.AddComponent<engine::Image>();
  bg.color = Color::Rgb(20, 24, 36, 0.55f);
  bg.cornerRadius = 12;
  bg.raycastTarget = false;
  const Color caption = Color::Rgb(200, 215, 235), value = Color::Rgb(255, 255, 255);
  auto row = [&](const char* name, const std::string& text, float y, engine::Text*& out) {
    auto& c = uib::Label(bar, std::string(name) + "Caption", text, uib::kTopLeft, {16, y}, {170, 44}, 24, caption);
    c.alignment = engine::Text::Align::MiddleLeft;
    auto& v = uib::Label(bar, name, "0", uib::kTopLeft, {190, y}, {120, 44}, 30, value);
    v.alignment = engine::Text::Align::MiddleRight;
    v.bold = true;
    out = &v;
  };
  row("sportCountText", UI_Language::MovesBar, -8, display.sportCountText);
  row("GameScoreText", UI_Language::ScoreBar, -56, display.GameScoreText);
  // How to play, for the first seconds: right of the score box, under the corner banner.
  GameObject& hint = uib::Box(obj, "PlayHint", uib::kTopRight, {-16, -40}, {880, 56});
  auto& hintBg = hint.AddComponent<engine::Image>();
  hintBg.color = Color::Rgb(20, 24, 36, 0.7f);
  hintBg.cornerRadius = 12;
  hintBg.raycastTarget = false;
  auto& hintLine = uib::Label(hint, "Text", "", uib::kCenter, {0, 0}, {860, 50}, 21, Color{1, 1, 1, 1});
  auto& playHint = obj.AddComponent<PlayHint>();
  playHint.line = &hintLine;
  for (GameObject* o = &obj; o; o = o->Parent()) playHint.game = o->name;
  if (onEnd) {
    auto& end = uib::Button(obj, "EndButton", UI_Language::EndButton, uib::kBottomRight, {-16, 16}, {150, 60},
                                Color::Rgb(200, 70, 60));
    end.onClick.AddListener(std::move(onEnd));
  }
}

void LayoutGameEndPanel(GameObject& root, GameEndPanel& panel) {
  uib::Canvas(root).sortingOrder = 20;
  GameObject& dim = uib::Panel(root, "Dim", Color::Rgb(10, 14, 24, 0.78f));
  GameObject& card = uib::Box(dim, "Card", uib::kCenter, {0, 0}, {820, 600});
  auto& cardBg = card.AddComponent<engine::Image>();
  cardBg.color = Color::Rgb(248, 249, 252);
  cardBg.cornerRadius = 24;
  uib::Label(card, "Title", UI_Language::GameOver, uib::kTop, {0, -50}, {700, 70}, 40, Color::Rgb(30, 40, 70)).bold =
      true;

  const Color captionColor = Color::Rgb(90, 100, 120), valueColor = Color::Rgb(20, 30, 50);
  auto row = [&](float x, float y, const char* captionName, const char* valueName, engine::Text*& caption,
                 engine::Text*& value) {
    auto& c = uib::Label(card, captionName, "", uib::kTop, {x - 75, y}, {210, 50}, 26, captionColor);
    c.alignment = engine::Text::Align::MiddleLeft;
    auto& v = uib::Label(card, valueName, "0", uib::kTop, {x + 110, y}, {100, 50}, 32, valueColor);
    v.alignment = engine::Text::Align::MiddleRight;
    v.bold = true;
    caption = &c;
    value = &v;
  };
  uib::Label(card, "ThisRun", UI_Language::ThisGame, uib::kTop, {-195, -130}, {360, 44}, 24, Color::Rgb(66, 133, 244));
  uib::Label(card, "AllRuns", UI_Language::AllGames, uib::kTop, {195, -130}, {360, 44}, 24, Color::Rgb(66, 133, 244));
  GameEndPanel& p = panel;
  row(-195, -190, "MovementNumber", "SportCount", p.MovementNumber, p.SportCount);
  row(-195, -250, "MovementTime", "SportTime", p.MovementTime, p.SportTime);
  row(-195, -310, "GameAchievements", "GameScore", p.GameAchievements, p.GameScore);
  row(195, -190, "TotalMovementNumber", "SportCount_sum", p.TotalMovementNumber, p.SportCount_sum);
  row(195, -250, "TotalMovementTime", "SportTime_sum", p.TotalMovementTime, p.SportTime_sum);
  row(195, -310, "TotalGameAchievements", "GameScore_sum", p.TotalGameAchievements, p.GameScore_sum);

  auto& cont = uib::Button(card, "ContinueButton", "", uib::kBottom, {-170, 110}, {280, 76},
                               uib::Theme::Default().go);
  auto& exit = uib::Button(card, "ExitButton", "", uib::kBottom, {170, 110}, {280, 76}, Color::Rgb(120, 128, 145));
  p.continueButton = &cont;
  exit.cancel = true;
  p.exitButton = &exit;
  p.Continue = cont.gameObject().Find("Text")->GetComponent<engine::Text>();
  p.ExitGame = exit.gameObject().Find("Text")->GetComponent<engine::Text>();
  cont.onClick.AddListener([&p] { p.OnStartGame(); });
  exit.onClick.AddListener([&p] { p.OnExit(); });
  auto& hint = uib::Label(card, "Hint", UI_Language::PlayAgainHint, uib::kBottom,
                          {0, 40}, {760, 40}, 20, captionColor);
  hint.alignment = engine::Text::Align::MiddleCenter;
  p.statusText = &uib::Label(card, "Status", "", uib::kBottom, {0, 190}, {760, 40}, 22, Color::Rgb(200, 90, 40));

  auto& reg = root.scene().templates();
  if (reg.Has("UIG_ModeSlect")) p.p_ModeSlect = reg.Get("UIG_ModeSlect");
}

}  // namespace score
