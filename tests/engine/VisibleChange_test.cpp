// What makes a scene repaint: every kind of change the renderer would show marks it, and a tick that changes
// nothing drawn does not.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/Animation.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

// Holds the readings a device would deliver on the next frame hook, as the device link does.
struct FakeReadings {
  std::string pending;
};

// A component the renderer does not draw, changing every frame (game logic, a counter).
class Counter : public Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

struct StillWorld {
  StillWorld() {
    scene.SetScreenSize(1280, 720);
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    ball = &scene.CreateObject("Ball");
    sprite = &ball->AddComponent<SpriteRenderer>();
    sprite->shapes.push_back(Shape::MakeCircle({0, 0}, 0.5f, {1, 0, 0, 1}));
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    label = &canvas.AddChild("Reading");
    auto& rt = label->AddComponent<RectTransform>();
    rt.SetFixed({0, 0}, {100, 100}, {200, 60});
    text = &label->AddComponent<Text>();
    text->text = "0 rpm";
    button = &canvas.AddChild("Button");
    button->AddComponent<RectTransform>().SetFixed({0, 0}, {600, 100}, {200, 80});
    button->AddComponent<Image>();
    button->AddComponent<Button>();
    hidden = &scene.CreateObject("Hidden");
    hidden->AddComponent<SpriteRenderer>();
    hidden->SetActive(false);
    ball->AddComponent<Counter>();
    scene.AddFrameHook([this] {
      if (readings.pending.empty()) return;
      text->text = readings.pending;
      readings.pending.clear();
    });
    Settle();
  }
  // Ticks until nothing changes any more (the first frames start components and lay out).
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      scene.Tick(1.0 / 60);
      scene.TakeVisibleChange();
    }
  }
  bool TickChanges() {
    scene.Tick(1.0 / 60);
    return scene.TakeVisibleChange();
  }
  Scene scene;
  GameObject* ball = nullptr;
  SpriteRenderer* sprite = nullptr;
  GameObject* label = nullptr;
  Text* text = nullptr;
  GameObject* button = nullptr;
  GameObject* hidden = nullptr;
  FakeReadings readings;
};

struct StillScreen : ::testing::Test, StillWorld {};

TEST_F(StillScreen, AStillSceneStaysCleanWhileItsLogicRuns) {
  const int before = ball->GetComponent<Counter>()->ticks;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(TickChanges()) << "tick " << i;
  EXPECT_EQ(ball->GetComponent<Counter>()->ticks, before + 10) << "ticking goes on; only painting stops";
  hidden->transform().localPosition = {3, 3, 0};
  hidden->GetComponent<SpriteRenderer>()->color = {0, 1, 0, 1};
  EXPECT_FALSE(TickChanges()) << "an inactive object draws nothing";
}

TEST_F(StillScreen, EachKindOfVisibleChangeMarksTheFrame) {
  struct Case {
    const char* what;
    std::function<void(StillWorld&)> change;
  };
  const Case cases[] = {
      {"a transform moves", [](StillWorld& s) { s.ball->transform().localPosition.x += 0.01f; }},
      {"a transform turns", [](StillWorld& s) { s.ball->transform().SetEulerAngles({0, 0, 5}); }},
      {"a sprite's colour", [](StillWorld& s) { s.sprite->color.a = 0.5f; }},
      {"a sprite's shape", [](StillWorld& s) { s.sprite->shapes[0].radius = 0.6f; }},
      {"a sprite hides", [](StillWorld& s) { s.sprite->visible = false; }},
      {"a component is disabled", [](StillWorld& s) { s.text->enabled = false; }},
      {"a text", [](StillWorld& s) { s.text->text = "1 rpm"; }},
      {"a text's colour", [](StillWorld& s) { s.text->color = {1, 0, 0, 1}; }},
      {"a UI rect", [](StillWorld& s) { s.label->GetComponent<RectTransform>()->sizeDelta.x = 220; }},
      {"an object shows", [](StillWorld& s) { s.hidden->SetActive(true); }},
      {"an object goes", [](StillWorld& s) { s.ball->Destroy(); }},
      {"an object is made", [](StillWorld& s) { s.scene.CreateObject("New"); }},
      {"the camera's background", [](StillWorld& s) { s.scene.MainCamera()->background = {0, 0, 1, 1}; }},
      {"the screen size", [](StillWorld& s) { s.scene.SetScreenSize(1024, 768); }},
      {"a button is hovered", [](StillWorld& s) { s.scene.InjectPointer({PointerEvent::Type::Move, 700, 720 - 140}); }},
      {"a device reading on a still screen", [](StillWorld& s) { s.readings.pending = "42 rpm"; }},
  };
  for (const Case& c : cases) {
    StillWorld s;
    ASSERT_FALSE(s.TickChanges()) << c.what << ": settled first";
    c.change(s);
    EXPECT_TRUE(s.TickChanges()) << c.what << ": shown in the next frame";
    EXPECT_FALSE(s.TickChanges()) << c.what << ": and then still again";
  }
}

// Animation, tweens and routines change what is drawn over time: every frame of theirs is marked, and the frame
// after they end is not.
TEST_F(StillScreen, AnimationsTweensAndRoutinesMarkEveryFrameTheyChange) {
  ball->GetComponent<Counter>()->StartRoutine(MoveTo(*ball, {2, 0, 0}, 0.1f));
  int marked = 0;
  for (int i = 0; i < 5; ++i) marked += TickChanges();
  EXPECT_EQ(marked, 5) << "a running tween changes each frame";
  for (int i = 0; i < 10; ++i) TickChanges();
  EXPECT_FALSE(TickChanges()) << "an ended tween leaves the screen still";

  auto clip = std::make_shared<AnimationClip>();
  clip->length = 0.2f;
  clip->frames = 4;
  for (int f = 0; f < 4; ++f) clip->frameShapes.push_back({Shape::MakeRect({0, 0}, {1.f + f, 1}, {1, 1, 1, 1})});
  ball->AddComponent<Animator>().clips.push_back(clip);
  marked = 0;
  for (int i = 0; i < 14; ++i) marked += TickChanges();
  EXPECT_GE(marked, 3) << "each new drawn frame of the clip";
  EXPECT_FALSE(TickChanges()) << "a finished clip";

  label->GetComponent<Text>()->StartRoutine([](Text& t) -> Routine {
    co_await Wait(0.05);
    t.text = "later";
  }(*text));
  bool seen = false;
  for (int i = 0; i < 6 && !seen; ++i) seen = TickChanges();
  EXPECT_TRUE(seen);
  EXPECT_EQ(text->text, "later");
}

TEST_F(StillScreen, UiStateThatIsDrawnMarksTheFrame) {
  auto& field = label->AddComponent<InputField>();
  scene.TakeVisibleChange();
  field.Focus();
  EXPECT_TRUE(TickChanges()) << "focus shows a caret";
  field.InsertText("a");
  EXPECT_TRUE(TickChanges()) << "typed text";
  field.SetCaret(0);
  EXPECT_TRUE(TickChanges()) << "the caret moves";
  field.preedit = "ni";
  EXPECT_TRUE(TickChanges()) << "an input method's composition";
  auto& bar = button->AddComponent<ProgressBar>();
  scene.TakeVisibleChange();
  bar.value = 0.5f;
  EXPECT_TRUE(TickChanges()) << "a progress bar's value";
}

TEST(SceneTimers, TheNextDueWaitBoundsASleepingShell) {
  Scene scene;
  EXPECT_EQ(scene.SecondsUntilNextTimer(), std::numeric_limits<double>::infinity()) << "no routine waits";
  auto& owner = scene.CreateObject("Owner").AddComponent<Counter>();
  owner.Invoke([] {}, 2.0);
  owner.StartRoutine([]() -> Routine { co_await Wait(0.5); }());
  EXPECT_NEAR(scene.SecondsUntilNextTimer(), 0.5, 1e-9);
  scene.Tick(0.2);
  EXPECT_NEAR(scene.SecondsUntilNextTimer(), 0.3, 1e-6);
  scene.Tick(0.4);
  EXPECT_NEAR(scene.SecondsUntilNextTimer(), 1.4, 1e-6) << "the half-second wait is over; the delayed call is next";
  owner.StartRoutine([]() -> Routine {
    for (;;) co_await NextFrame();
  }());
  EXPECT_EQ(scene.SecondsUntilNextTimer(), 0) << "a routine that runs every frame";
}

}  // namespace
