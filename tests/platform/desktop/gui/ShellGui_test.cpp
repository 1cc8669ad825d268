#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "GuiSession.h"
#include "GuiSteps.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"
#include "platform/desktop/DesktopShell.h"
#include "render/PixelProbe.h"

using namespace engine;
using guitest::AsyncCommand;
using guitest::OnWindow;
using guitest::Step;

namespace {

// googletest runs SetUp before the first test and TearDown after the last, so one server start
// serves the run. Resetting the session there stops the servers and deletes the temporary home.
// The pointer is static so that the fixture can reach it.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { session = std::make_unique<guitest::GuiSession>(); }
  void TearDown() override { session.reset(); }
  static inline std::unique_ptr<guitest::GuiSession> session;
};
// googletest takes ownership of the environment, so nothing here deletes it. The initialiser runs
// before main starts the tests, which is when it has to be registered.
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Remembers which watched keys went down, in order, as a game would poll them.
class KeyRecorder : public Component {
 public:
  std::vector<std::string> seen;
  void Update() override {
    // Keys that go down in the same frame are recorded in the order of this list, not in the order
    // they were pressed.
    for (const char* k : {"W", "Left", "Space", "A", "Return"})
      if (scene().input().GetKeyDown(k)) seen.emplace_back(k);
  }
};

// Quits in the Update that brings the count to exactly zero, so once only. With 5 that is the
// fifth Update; a start value of 0 would step past zero and not quit.
class QuitAfter : public Component {
 public:
  int frames = 5;
  void Update() override {
    if (--frames == 0) scene().shell().Quit();
  }
};

// An 800x450 window: one canvas unit is one pixel, a canvas rect (x, y, w, h) covers pixels x..x+w and
// 450-y-h..450-y.
class ShellGui : public ::testing::Test {
 protected:
  // OnWindow puts this between ^ and $ inside single quotes, so it must stay free of quotes and of
  // characters special in a regular expression.
  static constexpr const char* kTitle = "Brevantix GUI test";
  static constexpr Color kFace = Color::Rgb(40, 160, 80);
  // Tests expect the face colour times the tint: (40, 160, 80) becomes (20, 80, 40) when pressed
  // and (40, 160, 40) when hovered, far enough apart for a tolerance of 4 to tell the states from
  // each other.
  static constexpr Color kPressedTint{0.5f, 0.5f, 0.5f, 1};
  static constexpr Color kHoverTint{1, 1, 0.5f, 1};

  void SetUp() override {
    if (!GuiEnvironment::session || !GuiEnvironment::session->Ready())
      GTEST_SKIP() << (GuiEnvironment::session ? GuiEnvironment::session->Why() : "no session");
    log.Capture();
    // Earlier tests may have left the X pointer over where this window's button will be.
    guitest::RunCommand("xdotool mousemove 1279 799");
    platform::DesktopOptions o;
    o.title = kTitle;
    o.appId = "org.brevantix.GuiTest";
    o.width = 800;
    o.height = 450;
    shell = std::make_unique<platform::DesktopShell>(o);
    // The scene is given the addresses of the log and the shell, so both have to outlive it.
    scene = std::make_unique<Scene>(SceneServices{&log, nullptr, nullptr, shell.get()});
    GameObject& camObj = scene->CreateObject("Main Camera");
    camObj.tag = "MainCamera";
    camera = &camObj.AddComponent<Camera>();
    camera->background = Color::Rgb(20, 20, 30);
    GameObject& canvas = scene->CreateObject("Canvas");
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>().referenceResolution = {800, 450};
    // Covers pixels x 50..250 and y 70..150 from the top (450-80-300 = 70). The tests sample (60,
    // 80), just inside the top-left corner, and press at (150, 110), the centre.
    GameObject& b = Place(canvas, "Button", {50, 300, 200, 80});
    b.AddComponent<Image>().color = kFace;
    button = &b.AddComponent<Button>();
    button->colors.pressed = kPressedTint;
    button->colors.highlighted = kHoverTint;
    button->onClick.AddListener([this] { ++clicks; });
    // Covers pixels x 300..600 and y 90..150 from the top, so a click at (450, 120) hits its
    // centre.
    GameObject& f = Place(canvas, "Field", {300, 300, 300, 60});
    f.AddComponent<Image>().color = {1, 1, 1, 1};
    field = &f.AddComponent<InputField>();
    keys = &scene->CreateObject("Keys").AddComponent<KeyRecorder>();
    // Inside the session's home, so the pictures written here are deleted together with it.
    artifacts = GuiEnvironment::session->Home() / "captures";
    std::filesystem::create_directories(artifacts);
  }
  // The scene goes before the shell it points to. This also runs after a skipped SetUp, when both
  // are still null and the resets do nothing.
  void TearDown() override {
    scene.reset();
    shell.reset();
  }
  static GameObject& Place(GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = parent.AddChild(name);
    o.AddComponent<RectTransform>().SetFixed({0, 0}, {r.x, r.y}, {r.width, r.height});
    return o;
  }
  // Goes through a PNG on disk: the shell writes it and cairo reads it back. A failed capture is
  // noted with EXPECT because googletest's ASSERT macros cannot be used in a function that returns
  // a value.
  probe::Frame Capture(const std::string& name) {
    const std::string file = (artifacts / (name + ".png")).string();
    EXPECT_TRUE(shell->CaptureScreen(file));
    render::SurfacePtr s(cairo_image_surface_create_from_png(file.c_str()));
    probe::Frame f(std::move(s));
    f.Keep("gui_" + name);
    return f;
  }
  Step Wait(std::string what, std::function<bool()> done) { return {std::move(what), nullptr, std::move(done)}; }
  // A command beside the main loop; the step ends when it has finished (and `also` holds).
  Step Command(std::string what, std::string command, std::function<bool()> also = nullptr) {
    // The command must start when its step begins, not when the list of steps is built. So the
    // step shares an empty slot that act fills and done looks into. The fixture keeps the slot as
    // well, which puts off joining the thread until the fixture is destroyed.
    auto holder = std::make_shared<std::unique_ptr<AsyncCommand>>();
    commands.push_back(holder);
    return {what, [holder, command] { *holder = std::make_unique<AsyncCommand>(command); },
            [holder, also, what] {
              // `also` is not called before the command has ended, so conditions with side effects
              // can rely on its input having been sent.
              if (!*holder || !(*holder)->Finished()) return false;
              EXPECT_EQ((*holder)->Status(), 0) << what << ": " << (*holder)->Output();
              return !also || also();
            }};
  }
  int Run(std::vector<Step> steps) { return guitest::RunSteps(*shell, *scene, std::move(steps)); }

  // Declared before the shell and the scene, so it is destroyed after them.
  Log log;
  std::unique_ptr<platform::DesktopShell> shell;
  std::unique_ptr<Scene> scene;
  Camera* camera = nullptr;
  Button* button = nullptr;
  InputField* field = nullptr;
  KeyRecorder* keys = nullptr;
  int clicks = 0;
  std::filesystem::path artifacts;
  // Destroying an AsyncCommand waits for its thread. Held here, that wait comes after TearDown has
  // closed the window, not while Run is returning.
  std::vector<std::shared_ptr<std::unique_ptr<AsyncCommand>>> commands;
};

TEST_F(ShellGui, PaintsTheSceneAtTheWindowSize) {
  std::optional<probe::Frame> frame;
  EXPECT_EQ(Run({Wait("three frames", [&] { return shell->FramesTicked() >= 3; }),
                 {"capture", [&] { frame.emplace(Capture("first")); }, nullptr}}),
            0);
  EXPECT_EQ(scene->ScreenWidth(), 800);
  EXPECT_EQ(scene->ScreenHeight(), 450);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 800);
  EXPECT_LE(frame->At(60, 80).DistanceTo(probe::ToRgb(kFace)), 4);
  EXPECT_LE(frame->At(700, 400).DistanceTo({20, 20, 30}), 2);
  EXPECT_GT(scene->time().frameCount, 0);
}

// A failed read leaves -1 in each channel, which is no real colour and is not near those the tests
// wait for, so such a wait goes on polling.
probe::Rgb OnScreen(int x, int y) {
  probe::Rgb c{-1, -1, -1};
  guitest::ReadScreenPixel(x, y, c.r, c.g, c.b);
  return c;
}

// There is no window manager: the window sits at the screen's top-left corner.
TEST_F(ShellGui, FramesReachTheScreenAndAStillSceneIsNotPresentedAgain) {
  int64_t presentedAt10 = -1;
  Run({Wait("ten frames", [&] { return shell->FramesTicked() >= 10; }),
       {"note the presented frames", [&] { presentedAt10 = shell->FramesPresented(); }, nullptr},
       Wait("ten more", [&] { return shell->FramesTicked() >= 20; }),
       Wait("the button on screen", [&] { return OnScreen(60, 80).DistanceTo(probe::ToRgb(kFace)) <= 4; }),
       {"move the camera", [&] { camera->background = Color::Rgb(200, 30, 30); },
        [&] { return OnScreen(700, 400).DistanceTo({200, 30, 30}) <= 4; }}});
  EXPECT_GE(presentedAt10, 1);
  // Nothing moved between frame 10 and 20: the window was not given a new picture (one more is allowed for a
  // draw GTK itself asked for).
  EXPECT_LE(shell->FramesPresented() - presentedAt10, 2);
  // Under Xvfb with the cairo renderer, frames go to the window without GTK's per-frame image.
  EXPECT_TRUE(log.Contains("straight from shared memory"));
}

// A still screen stops painting and leaves the frame clock for a slow timer, while the scene keeps ticking; a
// reading that a frame hook delivers (as a device link does) wakes it and reaches the screen.
TEST_F(ShellGui, AStillScreenSleepsAndAReadingWakesIt) {
  GameObject& reading = Place(scene->FindObject("Canvas")->transform().gameObject(), "Reading", {300, 100, 300, 80});
  Image& face = reading.AddComponent<Image>();
  face.color = Color::Rgb(20, 20, 30);
  bool deliver = false;
  scene->AddFrameHook([&] {
    if (deliver) face.color = Color::Rgb(230, 200, 20);
  });
  int64_t paintedAsleep = -1, tickedAsleep = -1;
  Run({Wait("asleep", [&] { return shell->Asleep(); }),
       {"note the frames", [&] { paintedAsleep = shell->FramesPainted(), tickedAsleep = shell->FramesTicked(); },
        nullptr},
       Wait("ticks go on asleep", [&] { return shell->FramesTicked() >= tickedAsleep + 3; }),
       {"nothing painted meanwhile", [&] { EXPECT_EQ(shell->FramesPainted(), paintedAsleep); }, nullptr},
       {"a reading arrives", [&] { deliver = true; },
        [&] { return OnScreen(450, 310).DistanceTo({230, 200, 20}) <= 4; }}});
  EXPECT_GT(shell->FramesPainted(), paintedAsleep);
  EXPECT_FALSE(shell->Asleep()) << "a change brings the frame clock back";
}

TEST_F(ShellGui, NativeViewSitsAtItsRectMovesHidesAndGoes) {
  const probe::Rgb kView{platform::NativeViewFactory::kTestRgb[0], platform::NativeViewFactory::kTestRgb[1],
                         platform::NativeViewFactory::kTestRgb[2]};
  auto boundsIs = [&](const std::string& id, engine::NativeViewRect r) {
    Gtk::Widget* w = shell->NativeViewWidget(id);
    if (!w || !w->get_mapped()) return false;
    graphene_rect_t b;
    if (!gtk_widget_compute_bounds(w->gobj(), GTK_WIDGET(shell->Window()->gobj()), &b)) return false;
    return std::lround(b.origin.x) == r.x && std::lround(b.origin.y) == r.y && std::lround(b.size.width) == r.width &&
           std::lround(b.size.height) == r.height;
  };
  // Placed before the window opens: it appears with the window.
  shell->PlaceNativeView("early", "test", {100, 50, 200, 120});
  shell->ShowNativeView("early", true);
  shell->PlaceNativeView("odd", "no-such-kind", {0, 0, 10, 10});
  shell->ShowNativeView("odd", true);
  Run({Wait("placed", [&] { return boundsIs("early", {100, 50, 200, 120}); }),
       Wait("drawn there", [&] { return OnScreen(110, 60).DistanceTo(kView) <= 6 && OnScreen(290, 160).DistanceTo(kView) <= 6; }),
       {"move it", [&] { shell->PlaceNativeView("early", "test", {400, 200, 100, 60}); },
        [&] { return boundsIs("early", {400, 200, 100, 60}) && OnScreen(450, 230).DistanceTo(kView) <= 6; }},
       Wait("the old place shows the scene", [&] { return OnScreen(110, 60).DistanceTo(kView) > 60; }),
       {"hide it", [&] { shell->ShowNativeView("early", false); },
        [&] { return !shell->NativeViewWidget("early")->get_mapped() && OnScreen(450, 230).DistanceTo(kView) > 60; }},
       {"remove it", [&] { shell->RemoveNativeView("early"); }, [&] { return !shell->NativeViewWidget("early"); }},
       Wait("a frame", [&] { return shell->FramesTicked() >= 3; })});
  EXPECT_EQ(shell->NativeViewWidget("early"), nullptr);
  EXPECT_EQ(shell->NativeViewWidget("odd"), nullptr);
  EXPECT_TRUE(log.Contains("no view of kind 'no-such-kind'"));
  // Removing an id twice, or one never placed, is allowed.
  shell->RemoveNativeView("early");
  shell->RemoveNativeView("never");
}

TEST_F(ShellGui, PointerFromTheXServerPressesAndClicksTheButton) {
  std::optional<probe::Frame> held, after;
  // %1 is the window that the search found, and the position is relative to it. Press and release
  // are separate commands so that the pressed look can be captured in between.
  Run({Command("press over the button", OnWindow(kTitle, "mousemove --window %1 150 110 mousedown 1"),
               [&] { return button->IsPressed(); }),
       {"capture pressed", [&] { held.emplace(Capture("pressed")); }, nullptr},
       Command("release", OnWindow(kTitle, "mouseup 1"), [&] { return clicks == 1; }),
       {"capture hovered", [&] { after.emplace(Capture("hovered")); }, nullptr}});
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(held && after);
  EXPECT_LE(held->At(60, 80).DistanceTo(probe::ToRgb(kFace * kPressedTint)), 4);
  // The pointer has not left the button after the release, so the hover tint is expected, not the
  // plain face.
  EXPECT_LE(after->At(60, 80).DistanceTo(probe::ToRgb(kFace * kHoverTint)), 4);
  EXPECT_NEAR(scene->input().MousePosition().x, 150, 1);
  // Counted from the top: measured from the bottom, the same point would be 340.
  EXPECT_NEAR(scene->input().MousePosition().y, 110, 1);
}

TEST_F(ShellGui, EngineInjectedClickReachesTheButton) {
  std::optional<probe::Frame> held;
  // The same press as in the pointer test, but handed straight to the scene, without xdotool or
  // the X server. The release waits in a later step so that the button can be pictured while held.
  Run({{"inject a press",
        [&] {
          scene->InjectPointer({PointerEvent::Type::Move, 150, 110});
          scene->InjectPointer({PointerEvent::Type::Down, 150, 110});
        },
        [&] { return button->IsPressed(); }},
       {"capture", [&] { held.emplace(Capture("injected_pressed")); }, nullptr},
       {"inject the release", [&] { scene->InjectPointer({PointerEvent::Type::Up, 150, 110}); },
        [&] { return clicks == 1; }}});
  EXPECT_EQ(clicks, 1);
  ASSERT_TRUE(held);
  EXPECT_LE(held->At(60, 80).DistanceTo(probe::ToRgb(kFace * kPressedTint)), 4);
}

TEST_F(ShellGui, ResizingTheWindowResizesScreenCameraAndCanvas) {
  std::optional<probe::Frame> resized;
  EXPECT_NEAR(camera->aspect, 800.f / 450.f, 1e-4);
  Run({Wait("mapped", [&] { return shell->FramesTicked() >= 2; }),
       {"ask for a square window", [&] { shell->RequestSize(600, 600); },
        [&] { return scene->ScreenWidth() == 600 && scene->ScreenHeight() == 600; }},
       Wait("a frame at the new size", [&] { return shell->FramesTicked() >= 6; }),
       {"capture", [&] { resized.emplace(Capture("resized")); }, nullptr}});
  EXPECT_NEAR(camera->aspect, 1.f, 1e-4);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->Width(), 600);
  EXPECT_EQ(resized->Height(), 600);
  // The canvas scales with the height: 600/450, so the button's left edge moves from 50 to 67 pixels.
  const double s = 600.0 / 450.0;
  EXPECT_LE(resized->At(int(50 * s) + 4, int(600 - 350 * s)).DistanceTo(probe::ToRgb(kFace)), 4);
  EXPECT_GT(resized->At(int(50 * s) - 4, int(600 - 350 * s)).DistanceTo(probe::ToRgb(kFace)), 30);
}

TEST_F(ShellGui, TypedTextAndInputMethodReachTheFocusedField) {
  bool sawPreedit = false;
  // Typing waits until the field has focus, as the letters would otherwise be game keys. 4e2d is
  // the code of 中: it stays in preedit, outside the text, until space commits it, and one
  // BackSpace then removes the whole character.
  Run({{"focus the field",
        [&] {
          scene->InjectPointer({PointerEvent::Type::Down, 450, 120});
          scene->InjectPointer({PointerEvent::Type::Up, 450, 120});
        },
        [&] { return scene->ui().WantsText(); }},
       Command("type", OnWindow(kTitle, "windowfocus --sync %1 type --delay 30 'ab'"),
               [&] { return field->text == "ab"; }),
       // The toolkit's own input method composes a character from its code: Ctrl+Shift+U, hex, space.
       Command("compose", OnWindow(kTitle, "key --delay 30 ctrl+shift+u 4 e 2 d"), [&] {
         sawPreedit = sawPreedit || !field->preedit.empty();
         return !field->preedit.empty();
       }),
       Command("commit", OnWindow(kTitle, "key space"), [&] { return field->text == "ab中"; }),
       Command("erase", OnWindow(kTitle, "key BackSpace"), [&] { return field->text == "ab"; })});
  EXPECT_EQ(field->text, "ab");
  EXPECT_TRUE(sawPreedit);
  EXPECT_TRUE(field->preedit.empty());
  // A and Space are both watched by the recorder and both pressed above, so an empty list shows
  // that the field kept them.
  EXPECT_TRUE(keys->seen.empty()) << "typing into a field is not game input";
}

TEST_F(ShellGui, CopyAndPasteGoThroughTheDesktopClipboard) {
  std::string copied;
  bool asked = false;
  Run({{"focus the field",
        [&] {
          scene->InjectPointer({PointerEvent::Type::Down, 450, 120});
          scene->InjectPointer({PointerEvent::Type::Up, 450, 120});
        },
        [&] { return scene->ui().WantsText(); }},
       Command("type", OnWindow(kTitle, "windowfocus --sync %1 type --delay 30 'ab'"),
               [&] { return field->text == "ab"; }),
       Command("select all and copy", OnWindow(kTitle, "key --delay 60 ctrl+a ctrl+c"), [&] {
         // The clipboard answers through a callback that may come later. `asked` keeps it to one
         // request at a time; an answer other than "ab" clears it, and the next painted frame asks
         // again.
         if (!asked) {
           asked = true;
           shell->RequestClipboardText([&](const std::string& t) {
             copied = t;
             asked = t != "ab";  // ask again until the copy has reached the session
           });
         }
         return copied == "ab";
       }),
       {"another program copies", [&] { shell->SetClipboardText("xyz"); }, [] { return true; }},
       Command("paste over the selection", OnWindow(kTitle, "key --delay 60 ctrl+a ctrl+v"),
               [&] { return field->text == "xyz"; })});
  // The pasted text differs from the copied one, so it can only have come from the second
  // clipboard content. Had the selection not been replaced, the field would hold both texts.
  EXPECT_EQ(copied, "ab");
  EXPECT_EQ(field->text, "xyz");
}

TEST_F(ShellGui, GameKeysArriveAsEngineKeyNames) {
  Run({Wait("mapped", [&] { return shell->FramesTicked() >= 2; }),
       Command("keys", OnWindow(kTitle, "windowfocus --sync %1 key --delay 60 w Left space"),
               [&] { return keys->seen.size() >= 3; }),
       Wait("released", [&] { return !scene->input().GetKey("W") && !scene->input().GetKey("Space"); })});
  EXPECT_EQ(keys->seen, (std::vector<std::string>{"W", "Left", "Space"}));
  EXPECT_TRUE(field->text.empty());
}

TEST_F(ShellGui, AKeyHeldWhileAFieldTakesFocusIsStillReleased) {
  Run({Wait("mapped", [&] { return shell->FramesTicked() >= 2; }),
       Command("hold W", OnWindow(kTitle, "windowfocus --sync %1 keydown w"),
               [&] { return scene->input().GetKey("W"); }),
       {"focus the field",
        [&] {
          scene->InjectPointer({PointerEvent::Type::Down, 450, 120});
          scene->InjectPointer({PointerEvent::Type::Up, 450, 120});
        },
        [&] { return scene->ui().WantsText(); }},
       Command("let go", OnWindow(kTitle, "keyup w"), [&] { return !scene->input().GetKey("W"); })});
  EXPECT_FALSE(scene->input().GetKey("W"));
  EXPECT_TRUE(field->text.empty()) << "the release is not typed";
}

TEST_F(ShellGui, OverlaySlotPlacesAWidgetAtTheGivenRect) {
  std::unique_ptr<Gtk::DrawingArea> panel;  // made once the toolkit runs; it outlives its place in the window
  graphene_rect_t first{}, moved{};
  bool removed = false;
  auto boundsOf = [&](graphene_rect_t& out) {
    return gtk_widget_compute_bounds(GTK_WIDGET(panel->gobj()), GTK_WIDGET(shell->Window()->gobj()), &out);
  };
  Run({Wait("mapped", [&] { return shell->FramesTicked() >= 2; }),
       {"place",
        [&] {
          panel = std::make_unique<Gtk::DrawingArea>();
          shell->PlaceOverlay(*panel, 100, 50, 200, 120);
        },
        [&] { return boundsOf(first) && first.size.width == 200; }},
       {"move", [&] { shell->PlaceOverlay(*panel, 300, 200, 160, 90); },
        [&] { return boundsOf(moved) && moved.size.width == 160; }},
       {"remove",
        [&] {
          shell->RemoveOverlay(*panel);
          removed = panel->get_parent() == nullptr;
        },
        nullptr}});
  EXPECT_FLOAT_EQ(first.origin.x, 100);
  EXPECT_FLOAT_EQ(first.origin.y, 50);
  EXPECT_FLOAT_EQ(first.size.height, 120);
  EXPECT_FLOAT_EQ(moved.origin.x, 300);
  EXPECT_FLOAT_EQ(moved.origin.y, 200);
  EXPECT_FLOAT_EQ(moved.size.height, 90);
  EXPECT_TRUE(removed);
}

TEST_F(ShellGui, QuitFromTheSceneEndsTheRun) {
  // Runs the shell directly, without RunSteps, so that the only call to Quit comes from a
  // component inside the scene.
  scene->CreateObject("Quitter").AddComponent<QuitAfter>().frames = 5;
  EXPECT_EQ(shell->Run(*scene), 0);
  EXPECT_GE(scene->time().frameCount, 5);
}

TEST_F(ShellGui, KeepScreenOnAsksTheDesktopAndLetsGo) {
  shell->SetKeepScreenOn(true);
  bool asked = false, released = false;
  Run({Wait("mapped", [&] { return shell->FramesTicked() >= 2; }),
       {"check",
        [&] {
          // Either the session agreed, or it could not and the log says so; never silence.
          asked = shell->ScreenSleepInhibited() || log.Contains("keep the screen awake");
          shell->SetKeepScreenOn(false);
          released = !shell->ScreenSleepInhibited();
        },
        nullptr}});
  EXPECT_TRUE(asked);
  EXPECT_TRUE(released);
}

}  // namespace
