#include "app/framework/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/Log.h"

TEST(Settings, FileValuesCommandLineOverridesAndTypedReads) {
  engine::Log log;
  log.Capture();
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's file.
  const auto file = std::filesystem::temp_directory_path() / ("bx-settings-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement and
  // LoadFile sees the full text.
  std::ofstream(file) << R"({"device": "bluez", "cloudTimeout": 12.5, "allowInsecureCloud": true, "bad": [1]})";
  Settings s(log);
  s.LoadFile(file);
  EXPECT_EQ(s.Get("device"), "bluez");
  EXPECT_DOUBLE_EQ(s.GetNumber("cloudTimeout", 30), 12.5);
  EXPECT_TRUE(s.GetBool("allowInsecureCloud", false));
  // An array cannot become a setting: the key is left out while its neighbours in the same file
  // still load.
  EXPECT_FALSE(s.Has("bad"));
  // Set after LoadFile replaces the file's value, which is how a command line value wins. The
  // order of the two calls matters.
  s.Set("device", "sim");
  EXPECT_EQ(s.Get("device"), "sim");
  // The text replaces the 12.5 from the file, so the read falls back to the caller's 30 and not to
  // the earlier number.
  s.Set("cloudTimeout", "soon");
  EXPECT_DOUBLE_EQ(s.GetNumber("cloudTimeout", 30), 30);
  EXPECT_TRUE(log.Contains("not a number"));
  std::filesystem::remove(file);
}

TEST(Settings, BrokenOrMissingFileMeansDefaults) {
  engine::Log log;
  log.Capture();
  Settings s(log);
  s.LoadFile("/nonexistent/brevantix/settings.json");
  EXPECT_TRUE(s.All().empty());
  const auto file = std::filesystem::temp_directory_path() / ("bx-settings-bad-" + std::to_string(::getpid()));
  // The file exists but does not parse. Nothing of it is taken over, and unlike the missing path
  // above it has to leave a message in the log.
  std::ofstream(file) << "{not json";
  s.LoadFile(file);
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(log.Contains("not a JSON object"));
  std::filesystem::remove(file);
}
