#include "app/framework/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/Log.h"

TEST(Settings, FileValuesCommandLineOverridesAndTypedReads) {
  engine::Log log;
  log.Capture();
  const auto file = std::filesystem::temp_directory_path() / ("bx-settings-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"device": "bluez", "cloudTimeout": 12.5, "allowInsecureCloud": true, "bad": [1]})";
  Settings s(log);
  s.LoadFile(file);
  EXPECT_EQ(s.Get("device"), "bluez");
  EXPECT_DOUBLE_EQ(s.GetNumber("cloudTimeout", 30), 12.5);
  EXPECT_TRUE(s.GetBool("allowInsecureCloud", false));
  EXPECT_FALSE(s.Has("bad"));
  s.Set("device", "sim");
  EXPECT_EQ(s.Get("device"), "sim");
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
  std::ofstream(file) << "{not json";
  s.LoadFile(file);
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(log.Contains("not a JSON object"));
  std::filesystem::remove(file);
}

namespace {
std::filesystem::path WriteSettingsFile(const std::string& name, const std::string& text) {
  const auto file = std::filesystem::temp_directory_path() / ("bx-settings-" + name + "-" + std::to_string(::getpid()));
  std::ofstream(file) << text;
  return file;
}
}  // namespace

TEST(SettingsCheck, BadValuesAreRefusedWithTheKeyAndTheReason) {
  struct Case {
    const char* key;
    const char* value;
    const char* reason;  // "" when accepted
  } cases[] = {
      {"cloudTimeout", "abc", "is not a number"},
      {"cloudTimeout", "-5", "above 0"},
      {"cloudTimeout", "0", "above 0"},
      {"cloudTimeout", "1e999", "out of range"},
      {"cloudTimeout", "12.5", ""},
      {"cloudConnectTimeout", "nan", "not a number"},
      {"cloudOrigin", "ftp://x", "must start with http:// or https://"},
      {"cloudOrigin", "http://", "names no host"},
      {"cloudOrigin", "https://cloud.example:8443/", ""},
      {"cloudOrigin", "", ""},
      {"staticOrigin", "http://user@host", "just scheme, host and port"},
      {"pwSeed", "-1", "whole number"},
      {"pwSeed", "4294967296", "whole number"},
      {"pwSeed", "1.5", "whole number"},
      {"pwSeed", "4294967295", ""},
      {"simPattern", "person", ""},
      {"simPattern", "walker", "not one of fixed, person"},
      {"simMode", "Stepper", "not one of"},
      {"device", "bluez", ""},
      {"simInput", "maybe", "not true or false"},
  };
  for (const auto& c : cases) {
    engine::Log log;
    log.Capture();
    Settings s(log);
    s.Set(c.key, c.value);
    const auto refused = s.Check();
    if (*c.reason == 0) {
      EXPECT_TRUE(refused.empty()) << c.key << "=" << c.value;
      continue;
    }
    ASSERT_EQ(refused.size(), 1u) << c.key << "=" << c.value;
    EXPECT_NE(refused[0].find(std::string("setting ") + c.key + ":"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find(c.reason), std::string::npos) << refused[0];
    EXPECT_TRUE(log.Contains(refused[0]));
  }
}

TEST(SettingsCheck, PlainHttpToAnotherMachineIsRefusedUnlessAllowedByName) {
  struct Case {
    const char* origin;
    const char* allow;  // nullptr: not set
    bool refused;
  } cases[] = {
      {"http://127.0.0.1:8787", nullptr, false},
      {"http://localhost:8787", nullptr, false},
      {"http://[::1]:8787", nullptr, false},
      {"https://cloud.example", nullptr, false},
      {"http://cloud.example", nullptr, true},
      {"http://127.0.0.1.cloud.example", nullptr, true},
      {"http://192.168.1.5:8787", "false", true},
      {"http://192.168.1.5:8787", "true", false},
  };
  for (const auto& c : cases) {
    engine::Log log;
    log.Capture();
    Settings s(log);
    s.Set("cloudOrigin", c.origin);
    if (c.allow) s.Set("allowInsecureCloud", c.allow);
    const auto refused = s.Check();
    EXPECT_EQ(!refused.empty(), c.refused) << c.origin;
    if (c.refused && !refused.empty()) {
      EXPECT_NE(refused[0].find("allowInsecureCloud=true"), std::string::npos);
    }
  }
}

TEST(SettingsCheck, AnUnknownKeyIsWarnedAboutWithTheNearestKnownKey) {
  engine::Log log;
  log.Capture();
  Settings s(log);
  s.Set("cloudOrign", "http://127.0.0.1:8787");
  s.Set("zzzzqqq", "1");
  EXPECT_TRUE(s.Check().empty()) << "unknown keys are not refusals";
  EXPECT_TRUE(log.Contains("unknown key 'cloudOrign'; did you mean 'cloudOrigin'?"));
  EXPECT_TRUE(log.Contains("unknown key 'zzzzqqq'"));
  EXPECT_FALSE(log.Contains("'zzzzqqq'; did you mean"));
  EXPECT_EQ(Settings::NearestKnownKey("simpattern"), "simPattern");
  EXPECT_EQ(Settings::NearestKnownKey("cloudtimeot"), "cloudTimeout");
}

TEST(SettingsCheck, OneHugeNumberSpoilsOnlyItsOwnKey) {
  engine::Log log;
  log.Capture();
  const auto file = WriteSettingsFile("huge", R"({"device": "sim", "cloudTimeout": 1e999, "pwSeed": 7, "x": "1e999"})");
  Settings s(log);
  s.LoadFile(file);
  EXPECT_FALSE(log.Contains("not a JSON object"));
  EXPECT_EQ(s.Get("device"), "sim");
  EXPECT_EQ(s.GetSeed("pwSeed"), 7u);
  EXPECT_EQ(s.Get("x"), "1e999") << "text stays text";
  const auto refused = s.Check();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "setting cloudTimeout: '1e999' is out of range");
  std::filesystem::remove(file);
}

TEST(SettingsCheck, AnAbsurdlyLargeFileIsNotRead) {
  engine::Log log;
  log.Capture();
  std::string text = R"({"device": "bluez", "pad": ")";
  text.append(Settings::kMaxFileBytes, 'a');
  text += "\"}";
  const auto file = WriteSettingsFile("large", text);
  Settings s(log);
  s.LoadFile(file);
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(log.Contains("too large to be a settings file"));
  std::filesystem::remove(file);
}

TEST(SettingsCheck, SeedsAreReadWithoutUndefinedCasts) {
  engine::Log log;
  log.Capture();
  Settings s(log);
  EXPECT_EQ(s.GetSeed("pwSeed"), std::nullopt);
  for (const char* bad : {"-1", "1e20", "inf", "x", "2.5"}) {
    s.Set("pwSeed", bad);
    EXPECT_EQ(s.GetSeed("pwSeed"), std::nullopt) << bad;
  }
  s.Set("pwSeed", "4294967295");
  EXPECT_EQ(s.GetSeed("pwSeed"), 4294967295u);
}
