/*
 * Runs the built brevantix program as a separate process and judges it from outside, by exit
 * status, printed text, saved files and the pixels of captured PNGs. Each test builds a shell
 * command whose data directory lies in a temporary folder that is removed afterwards. Tests that
 * open a window are skipped when DISPLAY is missing, while the help, bad size and no-display tests
 * run without one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "GuiSession.h"
#include "GuiSteps.h"
#include "render/PixelProbe.h"

namespace fs = std::filesystem;
using guitest::RunCommand;

namespace {

// The demo at 960x540: the canvas (1280x720 reference) is drawn at 0.75, so its 260x70 button at 40, 100 from
// the top left covers pixels 30..225 by 75..127.
class BrevantixApp : public ::testing::Test {
 protected:
  static constexpr probe::Rgb kButtonBlue{66, 133, 244};

  void SetUp() override {
    program = guitest::BrevantixProgram();
    // TearDown still runs after this skip; dir is then an empty path, for which remove_all does
    // nothing.
    if (!fs::exists(program)) GTEST_SKIP() << "brevantix is not built at " << program;
    dir = fs::temp_directory_path() / ("bx_app_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // True when DISPLAY is unset or empty, meaning that the test cannot open its window here.
  bool NeedsDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return false;
    return true;
  }
  // args goes to the shell unquoted so that it can hold several options; callers put their own
  // quotes around paths.
  std::string Command(const std::string& args) const {
    return "'" + program.string() + "' --data-dir '" + (dir / "data").string() + "' " + args;
  }
  static probe::Frame Load(const fs::path& file) {
    // Cairo returns a surface in an error state, not null, when the file cannot be read, so the
    // tests assert that the PNG exists before loading it.
    return probe::Frame(render::SurfacePtr(cairo_image_surface_create_from_png(file.c_str())));
  }

  fs::path program, dir;
};

TEST_F(BrevantixApp, CaptureWritesTheDemoScreenAndExits) {
  if (NeedsDisplay()) GTEST_SKIP() << "no X server for window tests";
  const fs::path png = dir / "demo.png";
  std::string out;
  ASSERT_EQ(RunCommand(Command("--scene demo --size 960x540 --capture '" + png.string() + "'"), &out), 0) << out;
  EXPECT_NE(out.find("capture: wrote"), std::string::npos) << out;
  ASSERT_TRUE(fs::exists(png));
  const auto f = Load(png);
  f.Keep("app_demo");
  ASSERT_EQ(f.Width(), 960);
  ASSERT_EQ(f.Height(), 540);
  // Pixel 34 lies only 4 to the right of the button's left edge at 30, so a small shift to the
  // right already shows.
  EXPECT_LE(f.At(34, 100).DistanceTo(kButtonBlue), 6) << "the button is drawn where the layout puts it";
  // Title text (Chinese and English) at the top middle.
  const probe::Rgb background = f.At(480, 530);
  EXPECT_GT(f.Coverage({280, 15, 680, 60}, background), 0.05);
}

TEST_F(BrevantixApp, ARealClickOnTheDemoButtonPressesIt) {
  if (NeedsDisplay()) GTEST_SKIP() << "no X server for window tests";
  const fs::path png = dir / "pressed.png";
  // The capture waits a few seconds of frames, time enough for the pointer to arrive and press.
  std::unique_ptr<guitest::AsyncCommand> app = std::make_unique<guitest::AsyncCommand>(
      Command("--scene demo --size 960x540 --capture-frames 240 --capture '" + png.string() + "'"));
  std::string out;
  EXPECT_EQ(RunCommand(guitest::OnWindow("Brevantix", "mousemove --window %1 120 100 mousedown 1"), &out), 0) << out;
  app.reset();  // waits for the app to write and exit
  // The press above is never released by its own command, so that the button is still down at the
  // capture. Releasing it here keeps the X server's pointer from staying pressed for later tests.
  RunCommand("xdotool mouseup 1");
  ASSERT_TRUE(fs::exists(png));
  // The expected colour below is kButtonBlue times 0.78: 66 gives 51, 133 gives 104 and 244 gives
  // 190, with 6 allowed for rounding and drawing.
  const auto f = Load(png);
  f.Keep("app_demo_pressed");
  // Pressed: the button's colour times the default pressed tint (0.78).
  EXPECT_LE(f.At(34, 100).DistanceTo({51, 104, 190}), 6);
}

TEST_F(BrevantixApp, TermAndIntSignalsEndItCleanlyWithPreferencesSaved) {
  if (NeedsDisplay()) GTEST_SKIP() << "no X server for window tests";
  for (const std::string sig : {"TERM", "INT"}) {
    SCOPED_TRACE("SIG" + sig);
    std::error_code ec;
    // Clears what the previous signal's run saved, so prefs.json must come from this one.
    fs::remove_all(dir / "data", ec);
    // The script's last line prints the status from wait: 0 if the app ended by itself, 137 if it
    // had to be killed. Bash without job control starts background commands with SIGINT ignored,
    // so the INT round passes only if the app installs its own handler.
    const fs::path log = dir / "app.log";
    // The app is stopped by the signal once its window is up; it is killed if it still runs 30 s later.
    const std::string script = Command("--scene demo --size 640x360") + " >'" + log.string() +
                               "' 2>&1 & app=$!\n"
                               "timeout 20 xdotool search --sync --name '^Brevantix$' >/dev/null\n"
                               "kill -" + sig + " $app\n"
                               "for i in $(seq 300); do kill -0 $app 2>/dev/null || break; sleep 0.1; done\n"
                               "kill -KILL $app 2>/dev/null\n"
                               "wait $app\n"
                               "echo \"exit=$?\"\n";
    const fs::path file = dir / "stop.sh";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before bash reads it.
    std::ofstream(file) << script;
    std::string out;
    RunCommand("bash '" + file.string() + "'", &out);
    std::string logText;
    RunCommand("cat '" + log.string() + "'", &logText);
    EXPECT_NE(out.find("exit=0"), std::string::npos) << out << logText;
    EXPECT_NE(logText.find("stopping on SIG" + sig), std::string::npos) << logText;
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json")) << logText;
  }
}

TEST_F(BrevantixApp, WithoutADisplayItSaysWhatToDo) {
  std::string out;
  // Both variables are removed so that neither X11 nor Wayland can be found, even when the tests
  // themselves run under a display.
  const int status = RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + Command("--scene demo"), &out);
  EXPECT_EQ(status, 3);
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
  EXPECT_NE(out.find("xvfb-run"), std::string::npos) << out;
}

TEST_F(BrevantixApp, HelpListsTheOptionsAndBadInputIsRefused) {
  std::string help;
  ASSERT_EQ(RunCommand(Command("--help"), &help), 0);
  for (const char* option : {"--scene", "--fullscreen", "--size", "--capture", "--data-dir", "--device", "--set"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  std::string out;
  EXPECT_NE(RunCommand(Command("--size 12"), &out), 0);
  EXPECT_NE(out.find("WxH"), std::string::npos) << out;
  // This one has the WxH form but a width of zero, so checking the form alone would let it
  // through.
  EXPECT_NE(RunCommand(Command("--size 0x100"), &out), 0);
}

TEST_F(BrevantixApp, UnknownSceneIsAnErrorNamingTheKnownOnes) {
  if (NeedsDisplay()) GTEST_SKIP() << "no X server for window tests";
  std::string out;
  EXPECT_EQ(RunCommand(Command("--scene no-such-screen"), &out), 2);
  EXPECT_NE(out.find("no-such-screen"), std::string::npos) << out;
  EXPECT_NE(out.find("demo"), std::string::npos) << out;
}

}  // namespace
