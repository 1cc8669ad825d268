#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsMerge : ::testing::Test {
  PrefsMerge() {
    log.Capture();
    dir = fs::temp_directory_path() / ("bx-prefsmerge-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  ~PrefsMerge() override { fs::remove_all(dir); }
  std::string Text() {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Log log;
  fs::path dir, file;
};

}  // namespace

// The app loaded the file at start; the runner changed the account meanwhile; the app's save at exit must not
// put the old values back.
TEST_F(PrefsMerge, ASaveAtExitKeepsWhatAnotherProcessChanged) {
  {
    Prefs seed(log, file);
    seed.SetStrings({{"_id", "old-id"}, {"userName", "old"}, {"LanguageSlect", "0"}});
  }
  Prefs app(log, file);
  {
    Prefs runner(log, file);
    runner.SetStrings({{"_id", "new-id"}, {"userName", "new"}});
    runner.SetString("LanguageSlect", "1");
  }
  app.SetString("gameMode", "Stepper");
  ASSERT_TRUE(app.Save());
  Prefs after(log, file);
  EXPECT_EQ(after.GetString("_id"), "new-id");
  EXPECT_EQ(after.GetString("userName"), "new");
  EXPECT_EQ(after.GetString("LanguageSlect"), "1");
  EXPECT_EQ(after.GetString("gameMode"), "Stepper");
  EXPECT_EQ(app.GetString("userName"), "new") << "the saving process sees the merged file too";
}

TEST_F(PrefsMerge, ADeletedKeyStaysDeletedAndOnlyChangedKeysAreWritten) {
  {
    Prefs seed(log, file);
    seed.SetStrings({{"a", "1"}, {"b", "1"}});
  }
  Prefs one(log, file), two(log, file);
  one.DeleteKey("a");
  two.SetString("b", "2");  // two still holds "a" in memory but never changed it
  Prefs after(log, file);
  EXPECT_FALSE(after.HasKey("a"));
  EXPECT_EQ(after.GetString("b"), "2");
  one.Reload();
  EXPECT_EQ(one.GetString("b"), "2");
  one.DeleteAll();
  EXPECT_FALSE(Prefs(log, file).HasKey("b")) << "deleting everything clears the keys others wrote too";
}

TEST_F(PrefsMerge, IntegersBeyondSixtyFourBitsReadAsOutOfRangeAndStayAsWritten) {
  std::ofstream(file) << R"({"big":18446744073709551615,"neg":-9223372036854775808,"n":5})";
  Prefs p(log, file);
  EXPECT_EQ(p.GetFloat("big", 1.5f), 1.5f);
  EXPECT_EQ(p.GetString("big", "none"), "none");
  EXPECT_EQ(p.GetFloat("n"), 5);
  p.SetString("n", "6");
  p.Save();
  EXPECT_NE(Text().find("18446744073709551615"), std::string::npos) << Text();
  EXPECT_NE(Text().find("-9223372036854775808"), std::string::npos) << Text();
  EXPECT_EQ(Prefs(log, file).GetString("n"), "6");
}

TEST_F(PrefsMerge, ProcessesWritingAtOnceLoseNoKey) {
  constexpr int kChildren = 4, kRounds = 25;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log quiet;
      quiet.Capture();
      Prefs p(quiet, file);
      for (int i = 0; i < kRounds; ++i) p.SetString("k" + std::to_string(c) + "_" + std::to_string(i), std::to_string(i));
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Prefs after(log, file);
  for (int c = 0; c < kChildren; ++c)
    for (int i = 0; i < kRounds; ++i)
      EXPECT_EQ(after.GetString("k" + std::to_string(c) + "_" + std::to_string(i)), std::to_string(i)) << c << " " << i;
}
