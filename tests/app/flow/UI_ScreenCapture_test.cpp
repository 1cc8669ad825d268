#include "app/flow/UI_ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "render/SceneRenderer.h"

namespace fs = std::filesystem;
using engine::PointerEvent;

namespace {

// Members are destroyed in reverse order, so the scene goes before the settings, shell and log it
// holds pointers to. Keep the scene declared after them.
class ScreenCaptureTest : public ::testing::Test {
 protected:
  // The folder is only named here, not created, so a capture has to cope with its absence. The
  // process id keeps test programs running side by side apart.
  ScreenCaptureTest() : dir(fs::temp_directory_path() / ("bx_capture_" + std::to_string(::getpid()))) {
    log.Capture();
    shell.captureSucceeds = true;
    settings.Set("dataDir", dir.string());
    scene.services().Set<Settings>(&settings);
    capture = &scene.CreateObject("Capture").AddComponent<UI_ScreenCapture>();
    // The lambda reads the member at call time, so a test moves the clock simply by assigning to
    // now.
    capture->nowMs = [this] { return now; };
  }
  ~ScreenCaptureTest() override { fs::remove_all(dir); }
  // The event takes effect in the tick that follows, so captures can be checked as soon as this
  // returns. The button stays down until Release.
  void Press(int button = 0) {
    scene.InjectPointer({PointerEvent::Type::Down, 10, 10, button});
    scene.Tick(0.02);
  }
  void Release(int button = 0) {
    scene.InjectPointer({PointerEvent::Type::Up, 10, 10, button});
    scene.Tick(0.02);
  }

  fs::path dir;
  int64_t now = 1700000000123;
  engine::Log log;
  engine::RecordingShell shell;
  Settings settings{log};
  engine::Scene scene{engine::SceneServices{&log, nullptr, nullptr, &shell}};
  UI_ScreenCapture* capture = nullptr;
};

TEST_F(ScreenCaptureTest, FreshPressSavesOneCaptureNamedByTheClock) {
  Press();
  ASSERT_EQ(shell.captures.size(), 1u);
  EXPECT_EQ(shell.captures[0], (dir / "srr1700000000123.png").string());
  // Holding the pointer down is not a new press.
  scene.Tick(0.02);
  scene.Tick(0.02);
  EXPECT_EQ(shell.captures.size(), 1u);
  Release();
  // The clock moves on by 876 ms, so the second press must give a new name instead of the first
  // one again.
  now = 1700000000999;
  Press();
  ASSERT_EQ(shell.captures.size(), 2u);
  EXPECT_EQ(shell.captures[1], (dir / "srr1700000000999.png").string());
}

TEST_F(ScreenCaptureTest, OtherButtonsAndPlainMovesCaptureNothing) {
  Press(1);
  Release(1);
  // Button 2 is left down on purpose: the move that follows is then a drag, and that must not
  // capture either.
  Press(2);
  scene.InjectPointer({PointerEvent::Type::Move, 50, 50});
  scene.Tick(0.02);
  EXPECT_TRUE(shell.captures.empty());
}

TEST_F(ScreenCaptureTest, FileNameIsSrrMillisecondsPng) {
  EXPECT_EQ(UI_ScreenCapture::FileName(0), "srr0.png");
  EXPECT_EQ(UI_ScreenCapture::FileName(1712345678901), "srr1712345678901.png");
  // The real clock is in milliseconds since 1970: well past 2020 and not in microseconds.
  const int64_t ms = UI_ScreenCapture::SystemMilliseconds();
  // The bounds catch a wrong unit: a present-day count in seconds is near 1.7e9 and fails here,
  // while one in microseconds is near 1.7e15 and fails the next check.
  EXPECT_GT(ms, 1577836800000);
  EXPECT_LT(ms, 4102444800000);
}

TEST_F(ScreenCaptureTest, FailedWriteIsALogLineNotACrash) {
  shell.captureSucceeds = false;
  Press();
  // The shell records the path even when it reports failure, so the size counts attempts, not
  // files written.
  EXPECT_EQ(shell.captures.size(), 1u);
  EXPECT_TRUE(log.Contains("could not write"));
  EXPECT_TRUE(log.Contains("srr1700000000123.png"));
  Release();
  Press();
  EXPECT_EQ(shell.captures.size(), 2u) << "it keeps trying on later presses";
}

TEST_F(ScreenCaptureTest, MissingDataFolderIsCreated) {
  // The folder changes after the component was added but before the first tick, so it must not be
  // fixed at the moment of creation.
  settings.Set("dataDir", (dir / "new" / "folder").string());
  Press();
  EXPECT_TRUE(fs::is_directory(dir / "new" / "folder"));
  ASSERT_EQ(shell.captures.size(), 1u);
  EXPECT_EQ(fs::path(shell.captures[0]).parent_path(), dir / "new" / "folder");
}

TEST_F(ScreenCaptureTest, WithoutSettingsItUsesTheDefaultDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the old pointer
  // serves only to tell whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  // This scene has no Settings service, unlike the fixture's, which forces the fallback to the
  // environment's data folder.
  engine::Scene bare{engine::SceneServices{&log, nullptr, nullptr, &shell}};
  auto& c = bare.CreateObject("Capture").AddComponent<UI_ScreenCapture>();
  c.nowMs = [] { return int64_t{42}; };
  bare.InjectPointer({PointerEvent::Type::Down, 1, 1, 0});
  bare.Tick(0.02);
  // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and later
  // tests would see the changed variable. A variable that was unset is removed again, not set to
  // empty.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  ASSERT_EQ(shell.captures.size(), 1u);
  EXPECT_EQ(shell.captures[0], (dir / "xdg" / "brevantix" / "srr42.png").string());
}

// The whole road with a shell that draws the frame: a PNG of the screen lands in the data folder.
class RenderingShell : public engine::RecordingShell {
 public:
  // The scene pointer must be set before the first capture, because it is dereferenced unchecked.
  // The base class is bypassed, so nothing is added to captures.
  bool CaptureScreen(const std::string& path) override { return renderer.WritePng(*scene, path); }
  engine::Scene* scene = nullptr;
  render::SceneRenderer renderer;
};

TEST(ScreenCaptureToPng, PressWritesAPngOfTheScreen) {
  const fs::path dir = fs::temp_directory_path() / ("bx_capture_png_" + std::to_string(::getpid()));
  engine::Log log;
  log.Capture();
  RenderingShell shell;
  Settings settings{log};
  settings.Set("dataDir", dir.string());
  engine::Scene scene{engine::SceneServices{&log, nullptr, nullptr, &shell}};
  // Shell and scene need each other: the scene takes the shell when it is built, so the way back
  // can only be filled in afterwards.
  shell.scene = &scene;
  scene.SetScreenSize(320, 240);
  scene.services().Set<Settings>(&settings);
  scene.CreateObject("Capture").AddComponent<UI_ScreenCapture>().nowMs = [] { return int64_t{5}; };
  scene.InjectPointer({PointerEvent::Type::Down, 1, 1, 0});
  scene.Tick(0.02);
  const fs::path file = dir / "srr5.png";
  // On failure the last log line is printed as the likely reason. The empty check is needed
  // because back() on an empty list is undefined.
  ASSERT_TRUE(fs::exists(file)) << (log.Captured().empty() ? "" : log.Captured().back().text);
  render::SurfacePtr back(cairo_image_surface_create_from_png(file.c_str()));
  // Cairo hands back a surface in an error state, not null, when the file can't be read, so the
  // status is checked before the size.
  ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(back.get()), 320);
  EXPECT_EQ(cairo_image_surface_get_height(back.get()), 240);
  fs::remove_all(dir);
}

}  // namespace
