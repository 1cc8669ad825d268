#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsFixture : ::testing::Test {
  PrefsFixture() {
    log.Capture();
    dir = fs::temp_directory_path() / ("bx-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  ~PrefsFixture() override { fs::remove_all(dir); }
  void Write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<fs::path> Aside() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    return out;
  }
  Log log;
  fs::path dir, file;
};

}  // namespace

TEST_F(PrefsFixture, ValuesSurviveARestartWithTheirTypes) {
  // Numbers as an earlier version wrote them.
  Write(R"({"LanguageSlect":1,"PW_Scale":0.125,"PW_Offset":-3.5})");
  {
    Prefs p(log, file);
    p.SetString("userName", "小明 ming");
  }
  Prefs p(log, file);
  EXPECT_EQ(p.GetString("userName"), "小明 ming");
  EXPECT_FLOAT_EQ(p.GetFloat("LanguageSlect"), 1);
  EXPECT_FLOAT_EQ(p.GetFloat("PW_Scale"), 0.125f);
  EXPECT_FLOAT_EQ(p.GetFloat("PW_Offset"), -3.5f);
  EXPECT_EQ(p.GetString("PW_Scale", "none"), "none") << "a number is not a text";
  EXPECT_EQ(p.GetString("missing", "dflt"), "dflt");
  EXPECT_FLOAT_EQ(p.GetFloat("userName", 7), 7) << "a text is not a number";
  EXPECT_NE(Read(file).find("\"LanguageSlect\": 1"), std::string::npos) << "numbers are written back as numbers";
  p.DeleteKey("userName");
  EXPECT_FALSE(Prefs(log, file).HasKey("userName"));
}

TEST_F(PrefsFixture, UnreadableFilesAreMovedAsideAndDefaultsUsed) {
  const std::vector<std::string> broken = {
      "{\"userName\": \"ab",             // truncated
      std::string("\x00\xff\xfe\x01", 4),  // not text
      "[1, 2, 3]",                       // JSON, but not a preferences object
      "",                                // empty
  };
  for (const auto& bytes : broken) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    Write(bytes);
    log.ClearCaptured();
    Prefs p(log, file);
    EXPECT_FALSE(p.HasKey("userName"));
    ASSERT_EQ(Aside().size(), 1u) << "kept for the user";
    EXPECT_EQ(Read(Aside()[0]), bytes) << "moved, never overwritten";
    EXPECT_TRUE(log.Contains("starting with defaults"));
    p.SetString("userName", "new");  // and the app goes on writing a good file
    EXPECT_EQ(Prefs(log, file).GetString("userName"), "new");
  }
}

TEST_F(PrefsFixture, ASecondCorruptFileDoesNotReplaceTheFirstOneKept) {
  Write("garbage 1");
  { Prefs p(log, file); }
  Write("garbage 2");
  { Prefs p(log, file); }
  auto kept = Aside();
  ASSERT_EQ(kept.size(), 2u);
  std::set<std::string> contents{Read(kept[0]), Read(kept[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"garbage 1", "garbage 2"}));
}

TEST_F(PrefsFixture, KillBetweenWriteAndRenameLeavesTheOldFileIntact) {
  {
    Prefs p(log, file);
    p.SetString("userName", "old");
  }
  const std::string before = Read(file);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log quiet;
    quiet.Capture();
    Prefs p(quiet, file);
    p.SetBeforeRenameHook([] { ::_exit(9); });  // dies with the new file written but not yet in place
    p.SetString("userName", "new");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(Read(file), before);
  EXPECT_EQ(Prefs(log, file).GetString("userName"), "old");
  EXPECT_TRUE(Aside().empty());
}

TEST_F(PrefsFixture, AFailedWriteKeepsValuesInMemoryAndSaysSo) {
  std::ofstream(dir / "plain") << "x";  // a file where the folder should be: nothing can be written
  Prefs p(log, dir / "plain" / "prefs.json");
  p.SetString("userName", "x");
  EXPECT_EQ(p.GetString("userName"), "x");
  EXPECT_TRUE(log.Contains("could not"));
}

TEST(PrefsDataDir, OverrideThenXdgThenHome) {
  EXPECT_EQ(Prefs::DataDir("/tmp/custom"), fs::path("/tmp/custom"));
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(Prefs::DataDir(), fs::path("/tmp/xdg/brevantix"));
}
