#include "app/upload/UploadOutbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "app/framework/Settings.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace fs = std::filesystem;

namespace upload_outbox_test {

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty text, not an exception.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The ordered JSON type keeps members in insertion order; the plain nlohmann type would sort them
// and defeat the member order check.
nlohmann::ordered_json Record(int score) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["userid"] = "u1";
  j["gameData"] = score;
  return j;
}

class UploadOutboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.Capture();
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("bx-outbox-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The "state" folder is deliberately not created here, so a box has to make it before its
    // first write can succeed.
    file = dir / "state" / "outbox.json";
  }
  void TearDown() override {
    // With an error code remove_all reports a failed cleanup instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  engine::Log log;
  fs::path dir, file;
};

TEST_F(UploadOutboxTest, RecordsSurviveARestartWithTheirClientIds) {
  // Declared outside the block because the first box must be gone before the second reads the
  // file, while its ids are still needed.
  std::string a, b;
  {
    UploadOutbox box(log, file);
    a = box.Add("/gameAddSportData", Record(1));
    b = box.Add("/gameAddSportData", Record(2));
    EXPECT_TRUE(box.Saved());
  }
  UploadOutbox again(log, file);
  ASSERT_EQ(again.Size(), 2u);
  EXPECT_EQ(again.Entries()[0].clientId, a);
  EXPECT_EQ(again.Entries()[1].clientId, b);
  EXPECT_EQ(again.Entries()[0].path, "/gameAddSportData");
  EXPECT_EQ(again.Entries()[0].body["clientId"], a) << "the id travels in the body";
  EXPECT_EQ(again.Entries()[1].body["gameData"], 2);
  std::vector<std::string> keys;
  for (auto& [k, v] : again.Entries()[0].body.items()) keys.push_back(k);
  EXPECT_THAT(keys, ::testing::ElementsAre("userid", "gameData", "clientId")) << "member order is kept";
  // The second Remove is false because the id has already gone. The third box then shows that the
  // removal reached the file while the box that made it is still alive.
  EXPECT_TRUE(again.Remove(a));
  EXPECT_FALSE(again.Remove(a));
  UploadOutbox third(log, file);
  ASSERT_EQ(third.Size(), 1u);
  EXPECT_EQ(third.Entries()[0].clientId, b);
}

TEST_F(UploadOutboxTest, FailuresAreCountedInTheFile) {
  std::string id;
  {
    // Nothing saves explicitly after the two counts, so CountFailure itself has to bring the
    // number to disk.
    UploadOutbox box(log, file);
    id = box.Add("/gameAddSportData", Record(1));
    box.CountFailure(id);
    box.CountFailure(id);
  }
  UploadOutbox again(log, file);
  ASSERT_NE(again.Find(id), nullptr);
  EXPECT_EQ(again.Find(id)->attempts, 2);
}

TEST_F(UploadOutboxTest, ClientIdsAreUniqueUuidShapedTexts) {
  std::set<std::string> ids;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = UploadOutbox::NewClientId();
    // The shape is that of a version 4 UUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    ASSERT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 2000u);
}

TEST_F(UploadOutboxTest, AWriteInterruptedBeforeTheRenameLeavesTheOldFile) {
  UploadOutbox box(log, file);
  box.Add("/gameAddSportData", Record(1));
  const std::string before = ReadFile(file);
  std::string seenDuringWrite;
  // The hook runs inside the second Add, when the new content is about to replace the old. Reading
  // the real path at that moment must still give the one-record file.
  box.SetBeforeRenameHook([&] { seenDuringWrite = ReadFile(file); });
  box.Add("/gameAddSportData", Record(2));
  EXPECT_EQ(seenDuringWrite, before) << "the complete old file is in place until the new one replaces it";
  EXPECT_EQ(UploadOutbox(log, file).Size(), 2u);
  // The lock file may stay beside the outbox; any other name would be a leftover of the write.
  for (auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename() != "outbox.json.lock") {
      EXPECT_EQ(e.path().filename(), "outbox.json") << "no temporary file is left behind";
    }
}

TEST_F(UploadOutboxTest, AnUnreadableFileIsKeptAsideAndTheOutboxStartsEmpty) {
  // Four ways to be unreadable: a syntax error, a valid document that is not an object, entries
  // that are not an array, and a file with no content.
  const char* broken[] = {"{not json", "[1,2,3]", "{\"entries\": 5}", ""};
  for (const char* text : broken) {
    // Each round starts with a fresh folder, so a copy set aside in an earlier round cannot be
    // taken for this one's.
    fs::remove_all(file.parent_path());
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the box
    // opens the file.
    std::ofstream(file) << text;
    UploadOutbox box(log, file);
    EXPECT_EQ(box.Size(), 0u) << text;
    bool aside = false;
    for (auto& e : fs::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind("outbox.json.corrupt-", 0) == 0) aside = ReadFile(e.path()) == text;
    EXPECT_TRUE(aside) << "the broken file is kept for the user: " << text;
    box.Add("/gameAddSportData", Record(1));
    EXPECT_EQ(UploadOutbox(log, file).Size(), 1u);
  }
  EXPECT_TRUE(log.Contains("not readable"));
}

TEST_F(UploadOutboxTest, BadRecordsAreSkippedAndTheRestKept) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"version":1,"entries":[
    {"clientId":"a","path":"/gameAddSportData","body":{"gameData":1}},
    {"clientId":"","path":"/gameAddSportData","body":{}},
    {"clientId":"c","path":"no-slash","body":{}},
    {"clientId":"d","path":"/gameAddSportData","body":"text"},
    7,
    {"clientId":"e","path":"/gameAddSportData","body":{"gameData":5},"attempts":"x"}]})";
  UploadOutbox box(log, file);
  ASSERT_EQ(box.Size(), 2u);
  EXPECT_EQ(box.Entries()[0].clientId, "a");
  EXPECT_EQ(box.Entries()[0].body["clientId"], "a");
  EXPECT_EQ(box.Entries()[1].clientId, "e");
  EXPECT_EQ(box.Entries()[1].attempts, 0);
  // The four that cannot be read are not dropped: they wait in a file of their own, named in the log.
  std::vector<fs::path> aside;
  for (auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind("outbox.json.corrupt-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(log.Contains("4 unreadable record(s) kept in " + aside[0].string()));
  std::ifstream in(aside[0]);
  const auto kept = nlohmann::json::parse(in);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[3], 7);
  EXPECT_EQ(kept[1]["path"], "no-slash");
  box.Add("/gameAddSportData", nlohmann::ordered_json::object());
  UploadOutbox again(log, file);
  EXPECT_EQ(again.Size(), 3u);
  size_t corrupt = 0;
  for (auto& e : fs::directory_iterator(file.parent_path()))
    corrupt += e.path().filename().string().rfind("outbox.json.corrupt-", 0) == 0;
  EXPECT_EQ(corrupt, 1u) << "kept once, not again at every write";
}

TEST_F(UploadOutboxTest, AnUnwritableFolderKeepsTheRecordsInMemoryAndSaysSo) {
  // A plain file where the parent folder should be makes the write fail even for root, which
  // permission bits would not.
  const fs::path notAFolder = dir / "plain-file";
  std::ofstream(notAFolder) << "x";
  UploadOutbox box(log, notAFolder / "outbox.json");
  const std::string id = box.Add("/gameAddSportData", Record(3));
  EXPECT_FALSE(box.Saved());
  ASSERT_NE(box.Find(id), nullptr);
  EXPECT_TRUE(log.Contains("could not write"));
}

TEST_F(UploadOutboxTest, TheOldestRecordsGoFirstWhenItIsFull) {
  UploadOutbox box(log, "");
  std::string first;
  for (size_t i = 0; i < UploadOutbox::kMaxEntries + 3; ++i) {
    const auto id = box.Add("/gameAddSportData", Record(static_cast<int>(i)));
    // Three more than the limit are added, so indexes 0, 1 and 2 are dropped and index 3 becomes
    // the oldest one left.
    if (i == 3) first = id;
  }
  EXPECT_EQ(box.Size(), UploadOutbox::kMaxEntries);
  EXPECT_EQ(box.Entries()[0].clientId, first);
  EXPECT_TRUE(log.Contains("dropped"));
}

// Changes an environment variable for one scope; a null value unsets it. Only the name's pointer
// is kept, so the name must outlive the object, as a literal does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because a later setenv may invalidate the pointer from getenv. No
    // value at all is kept apart from an empty one, so the destructor can unset the variable
    // again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(UploadOutboxTest, TheFileLivesInTheStateFolderUnlessADataFolderIsGiven) {
  ScopedEnv state("XDG_STATE_HOME", "/tmp/bx-state");
  ScopedEnv data("XDG_DATA_HOME", "/tmp/bx-data");
  // The steps climb in precedence: the state folder, then a data folder that differs from the
  // default, then an explicit outbox file, which wins over both.
  Settings settings(log);
  EXPECT_EQ(UploadOutbox::DefaultFile(nullptr), fs::path("/tmp/bx-state/brevantix/outbox.json"));
  settings.Set("dataDir", engine::Prefs::DataDir().string());
  EXPECT_EQ(UploadOutbox::DefaultFile(&settings), fs::path("/tmp/bx-state/brevantix/outbox.json"))
      << "the default data folder is not a given one";
  settings.Set("dataDir", "/srv/given");
  EXPECT_EQ(UploadOutbox::DefaultFile(&settings), fs::path("/srv/given/outbox.json"));
  settings.Set("outboxFile", "/elsewhere/box.json");
  EXPECT_EQ(UploadOutbox::DefaultFile(&settings), fs::path("/elsewhere/box.json"));
  // This second guard on the same variable is destroyed before the first, so it puts back
  // "/tmp/bx-state" and the first then restores the real value.
  ScopedEnv noState("XDG_STATE_HOME", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(UploadOutbox::DefaultFile(nullptr), fs::path("/home/someone/.local/state/brevantix/outbox.json"));
}

}  // namespace upload_outbox_test
