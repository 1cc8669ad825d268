#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "render/PixelProbe.h"

namespace fs = std::filesystem;

namespace {

// brevantix-play --capture: the demo drawn headless through the window's renderer.
class PlayCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("BX_BINARY_DIR");
    program = bin ? fs::path(bin) / "apps" / "brevantix-play" / "brevantix-play"
                  : fs::canonical("/proc/self/exe").parent_path() / "../../apps/brevantix-play/brevantix-play";
    ASSERT_TRUE(fs::exists(program)) << program;
    dir = fs::temp_directory_path() / ("bx_play_capture_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Exit status and output of the runner. Its fonts stay loaded until exit, which is no leak to report here.
  int Play(const std::string& args, std::string& out) {
    const std::string cmd = "env ASAN_OPTIONS=detect_leaks=0 '" + program.string() + "' --data-dir '" +
                            (dir / "data").string() + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path program, dir;
};

TEST_F(PlayCapture, WritesTheLastFrameOfTheRun) {
  const fs::path png = dir / "demo.png";
  std::string out;
  ASSERT_EQ(Play("--scene demo --seconds 1 --capture '" + png.string() + "'", out), 0) << out;
  EXPECT_NE(out.find("capture: wrote"), std::string::npos) << out;
  probe::Frame f(render::SurfacePtr(cairo_image_surface_create_from_png(png.c_str())));
  f.Keep("play_demo");
  ASSERT_EQ(f.Width(), 1280);
  ASSERT_EQ(f.Height(), 720);
  // The demo's button, 260x70 at 40, 100 from the top left, in its colour.
  EXPECT_LE(f.At(46, 106).DistanceTo({66, 133, 244}), 6);
  // Its title is drawn: ink at the top centre.
  EXPECT_GT(f.Coverage({440, 20, 840, 80}, f.At(640, 700)), 0.05);
}

TEST_F(PlayCapture, AnUnwritablePlaceFailsWithAMessage) {
  std::string out;
  const fs::path png = dir / "no-such-folder" / "demo.png";
  EXPECT_EQ(Play("--scene demo --seconds 0.1 --capture '" + png.string() + "'", out), 1);
  EXPECT_NE(out.find("no-such-folder"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace
