// The road in the real window: brevantix opens the road scene in its GTK window on the private X server, against
// a backend on a loopback port of this test. The road presses the start-up screens through the engine's pointer
// and text input, connects the simulated stepper, plays a short game, uploads it and opens the records; each
// screen it reaches is pictured under <build>/captures/road-window.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "GuiSession.h"
#include "server/Clock.h"
#include "server/testing/LocalBackend.h"

namespace fs = std::filesystem;

namespace {

class RoadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program = guitest::BrevantixProgram();
    if (!fs::exists(program)) GTEST_SKIP() << "brevantix is not built at " << program;
    if (const char* d = std::getenv("DISPLAY"); !d || !*d) GTEST_SKIP() << "no X server for window tests";
    server::testing::LocalBackend::Options options;
    options.clock = &clock;
    options.settings = server::ServiceSettings{};  // the limits stay as the road meets them
    options.settings.argon2 = server::Argon2Params::Fast();
    options.folderPrefix = "bx_road_window_";
    backend = std::make_unique<server::testing::LocalBackend>(std::move(options));
    dir = backend->Dir();
    port = backend->Port();
  }
  void TearDown() override { backend.reset(); }

  fs::path program, dir;
  server::SystemClock clock;
  std::unique_ptr<server::testing::LocalBackend> backend;
  int port = -1;
};

TEST_F(RoadWindow, ANewUserGoesFromTheAgreementToTodaysRecordsInTheWindow) {
  const char* bin = std::getenv("BX_BINARY_DIR");
  const fs::path pictures = fs::path(bin && *bin ? bin : dir.string()) / "captures" / "road-window";
  std::error_code ec;
  fs::remove_all(pictures, ec);
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  // The bound is for a loaded machine: the road itself takes some twenty seconds of window time.
  const std::string command = "timeout -s TERM 600 '" + program.string() + "' --scene road --size 1280x720 --device sim" +
                              " --data-dir '" + (dir / "data").string() + "' --cloud-origin " + origin +
                              " --static-origin " + origin + " --set roadPlaySeconds=10 --set 'roadCaptures=" +
                              pictures.string() + "' --set 'outboxFile=" + (dir / "outbox.json").string() + "'";
  std::string out;
  const int status = guitest::RunCommand(command, &out);
  std::cout << "road window pictures: " << pictures.string() << std::endl;
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("road stopped"), std::string::npos) << out;

  size_t at = 0;
  for (const char* line : {"UI_Agreement", "UI_Update: manifest version 2", "UI_SignIn", "account: roaduser01",
                           "UI_SportSlect", "UI_Blutooth", "BlutoothScan", "ButtonFun: Vormek", "gameMode: Stepper",
                           "UIG_Stepper", "PW_GameMain", "PWUI_GameEnd", "UI_Score", "records today: 1 record"}) {
    const size_t i = out.find(line, at);
    ASSERT_NE(i, std::string::npos) << "missing after offset " << at << ": " << line << "\n" << out;
    at = i + 1;
  }
  // The account was made through the registration screen and the play went up under it.
  const auto account = backend->Store().FindAccountByName("roaduser01");
  ASSERT_TRUE(account.has_value());
  const auto stored = backend->Store().QuerySportRecords(server::RecordQuery{account->id, "Stepper", 0, INT64_MAX, 100});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_GE(stored[0].sportTime, 10);

  // A picture of each screen, at the window's size and with more than a background on it.
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(pictures)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".png") continue;
    seen.insert(file.substr(3, file.size() - 7));
    cairo_surface_t* s = cairo_image_surface_create_from_png(entry.path().c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << file;
    EXPECT_EQ(cairo_image_surface_get_width(s), 1280) << file;
    EXPECT_EQ(cairo_image_surface_get_height(s), 720) << file;
    std::set<uint32_t> colours;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); y += 3)
      for (int x = 0; x < cairo_image_surface_get_width(s); x += 3)
        colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    EXPECT_GT(colours.size(), 20u) << file << " is nearly blank";
    cairo_surface_destroy(s);
  }
  for (const char* screen : {"UI_Agreement", "UI_SignIn", "UI_SportSlect", "UI_Blutooth", "BlutoothScan",
                             "UIG_Stepper", "PW_GameMain", "PWUI_GameEnd", "UI_Score"})
    EXPECT_TRUE(seen.count(screen)) << screen << " was not pictured";
}

}  // namespace
