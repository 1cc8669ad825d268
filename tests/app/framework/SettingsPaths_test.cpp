// Path settings never point the app at a file that is not its own: measured, outboxFile=~/.bashrc once renamed
// the user's .bashrc aside as a "corrupt outbox".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/framework/Settings.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

TEST(SettingsPaths, AFileKeyNamesAFileOfItsKindOrNothingAndAFolderKeyAFolder) {
  const fs::path dir = fs::temp_directory_path() / ("bx-setpaths-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "folder");
  std::ofstream(dir / ".bashrc") << "export PATH=$HOME/bin:$PATH\n";
  std::ofstream(dir / "array.json") << "[1,2]";
  std::ofstream(dir / "settings.json") << R"({"sound":false})";
  engine::Log log;
  log.Capture();
  std::ofstream(dir / "outbox.json") << R"({"version":1,"entries":[]})";
  struct Case {
    const char* key;
    fs::path value;
    bool ok;
  } cases[] = {
      {"outboxFile", dir / ".bashrc", false},
      {"outboxFile", dir / "settings.json", false},
      {"outboxFile", dir / "folder", false},
      {"outboxFile", dir / ".bashrc" / "outbox.json", false},
      {"outboxFile", dir / "outbox.json", true},
      {"outboxFile", dir / "new" / "outbox.json", true},
      {"settingsFile", dir / ".bashrc", false},
      {"settingsFile", dir / "array.json", false},
      {"settingsFile", dir / "settings.json", true},
      {"settingsFile", dir / "fresh.json", true},
      {"dataDir", dir / ".bashrc", false},
      {"dataDir", dir / "folder", true},
      {"dataDir", dir / "not-yet", true},
      {"roadCaptures", dir / "settings.json", false},
      {"roadCaptures", dir / "folder", true},
  };
  for (const auto& c : cases) {
    const std::string why = Settings::Refusal(c.key, c.value.string());
    EXPECT_EQ(why.empty(), c.ok) << c.key << "=" << c.value << ": " << why;
    if (!c.ok) {
      const bool names = why.find(c.value.string()) != std::string::npos ||
                         why.find(c.value.parent_path().string() + "'") != std::string::npos;
      EXPECT_TRUE(names) << "the reason names the path: " << why;
    }
  }
  Settings s(log);
  s.Set("outboxFile", (dir / ".bashrc").string());
  const auto refused = s.Check();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].rfind("setting outboxFile: ", 0), 0u) << refused[0];
  std::ifstream in(dir / ".bashrc");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "export PATH=$HOME/bin:$PATH\n") << "left as it was";
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
  fs::remove_all(dir);
}
