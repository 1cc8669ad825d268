// The headless runner's link check, run as the user would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/RawSocketServer.h"

namespace {

using platform::testing::LoopbackReply;
using platform::testing::LoopbackRequest;

struct Outcome {
  int exitCode = -1;
  std::string lastLine;
};

class CheckLinkCommand : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef BX_PLAY_BINARY
    runner = BX_PLAY_BINARY;
#endif
    if (runner.empty() || !std::filesystem::exists(runner)) GTEST_SKIP() << "brevantix-play is not built";
    home = std::filesystem::temp_directory_path() / ("bx-checklink-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
  }
  void TearDown() override {
    if (!home.empty()) std::filesystem::remove_all(home);
  }
  Outcome Run(const std::string& url, const std::string& timeout) {
    // Font libraries the runner loads keep caches until exit; leak checks of this code run in-process elsewhere.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + runner.string() + " --data-dir " + home.string() +
                            " --settings " + (home / "none.json").string() + " --check-link '" + url +
                            "' --timeout " + timeout + " 2>/dev/null";
    Outcome out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 512> buf;
    std::string line;
    while (std::fgets(buf.data(), buf.size(), pipe)) {
      line = buf.data();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) out.lastLine = line;
    }
    const int status = ::pclose(pipe);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  std::filesystem::path runner, home;
};

TEST_F(CheckLinkCommand, PrintsTheWordLastAndExitsZeroOnlyForOk) {
  platform::testing::LoopbackServer server;
  server.Route("GET", "/feed", [](const LoopbackRequest&) { return LoopbackReply{200, "<html></html>", "text/html"}; });
  server.Route("GET", "/gone", [](const LoopbackRequest&) { return LoopbackReply{404, ""}; });
  platform::testing::RawSocketServer silent;

  Outcome ok = Run(server.Url("/feed"), "10");
  EXPECT_EQ(ok.lastLine, "ok");
  EXPECT_EQ(ok.exitCode, 0);
  Outcome fail = Run(server.Url("/gone"), "10");
  EXPECT_EQ(fail.lastLine, "fail");
  EXPECT_EQ(fail.exitCode, 1);
  Outcome late = Run(silent.Origin() + "/", "0.3");
  EXPECT_EQ(late.lastLine, "timeout");
  EXPECT_EQ(late.exitCode, 2);
}

}  // namespace
