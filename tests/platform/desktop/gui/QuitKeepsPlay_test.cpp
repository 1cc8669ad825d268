// The desktop app stopped in the middle of a game keeps that play in its outbox for the next start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "GuiSession.h"

namespace fs = std::filesystem;

TEST(QuitKeepsPlay, StoppingTheAppFiveSecondsIntoPlaneWarLeavesThePlayInTheOutbox) {
  const fs::path program = guitest::BrevantixProgram();
  if (!fs::exists(program)) GTEST_SKIP() << "brevantix is not built at " << program;
  if (const char* d = std::getenv("DISPLAY"); !d || !*d) GTEST_SKIP() << "no X server for window tests";
  const fs::path dir = fs::temp_directory_path() / ("bx_quitkeep_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "app.log";
  // Nothing listens at the cloud origin: the play can only be where the quit put it.
  const std::string script =
      "'" + program.string() + "' --data-dir '" + (dir / "data").string() +
      "' --scene PlaneWar --size 640x360 --cloud-origin http://127.0.0.1:1 --set simPattern=person --set sound=false"
      " >'" + log.string() + "' 2>&1 & app=$!\n"
      "timeout 20 xdotool search --sync --name '^Brevantix$' >/dev/null\n"
      "sleep 5\n"
      "kill -TERM $app\n"
      "for i in $(seq 300); do kill -0 $app 2>/dev/null || break; sleep 0.1; done\n"
      "kill -KILL $app 2>/dev/null\n"
      "wait $app\n"
      "echo \"exit=$?\"\n";
  std::ofstream(dir / "run.sh") << script;
  std::string out, logText;
  guitest::RunCommand("bash '" + (dir / "run.sh").string() + "'", &out);
  guitest::RunCommand("cat '" + log.string() + "'", &logText);
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out << logText;
  std::ifstream in(dir / "data" / "outbox.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto outbox = nlohmann::json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(outbox.is_object()) << text.str() << logText;
  ASSERT_EQ(outbox["entries"].size(), 1u) << text.str();
  const auto& body = outbox["entries"][0]["body"];
  EXPECT_EQ(body["gameType"], "PlaneWar");
  EXPECT_GE(body["sportTime"].get<int>(), 3) << body.dump();
  std::error_code ec;
  fs::remove_all(dir, ec);
}
