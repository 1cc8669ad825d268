#include "fileio/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path dir;
  TempDir() {
    char tmpl[] = "/tmp/bx-fileio-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(AtomicFile, WritesAndReplacesWithTheGivenMode) {
  TempDir t;
  const fs::path file = t.dir / "sub" / "state.json";
  ASSERT_EQ(fileio::WriteAtomically(file, "first"), "");
  ASSERT_EQ(fileio::WriteAtomically(file, "second, longer"), "");
  EXPECT_EQ(Read(file), "second, longer");
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"state.json"}) << "no temporary file stays";

  fileio::WriteOptions open;
  open.mode = 0644;
  open.durability = fileio::Durability::Unsynced;
  ASSERT_EQ(fileio::WriteAtomically(t.dir / "capture.png", std::string(100000, 'x'), open), "");
  ASSERT_EQ(::stat((t.dir / "capture.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(fs::file_size(t.dir / "capture.png"), 100000u);
}

TEST(AtomicFile, AFailedStepLeavesTheOldFileAndNoTemporary) {
  struct Case {
    fileio::Step step;
    int err;
  } cases[] = {{fileio::Step::Open, EACCES},
               {fileio::Step::Write, ENOSPC},
               {fileio::Step::Sync, EIO},
               {fileio::Step::Rename, EXDEV}};
  for (const auto& c : cases) {
    TempDir t;
    const fs::path file = t.dir / "prefs.json";
    ASSERT_EQ(fileio::WriteAtomically(file, "old"), "");
    fileio::WriteOptions o;
    o.fault = [&](fileio::Step s) { return s == c.step ? c.err : 0; };
    const std::string why = fileio::WriteAtomically(file, "new", o);
    EXPECT_EQ(why, std::strerror(c.err)) << static_cast<int>(c.step);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Names(t.dir), std::vector<std::string>{"prefs.json"}) << static_cast<int>(c.step);
  }
}

TEST(AtomicFile, ACrashBeforeTheRenameKeepsTheOldContent) {
  TempDir t;
  const fs::path file = t.dir / "outbox.json";
  ASSERT_EQ(fileio::WriteAtomically(file, "old"), "");
  fileio::WriteOptions o;
  std::string seenDuring;
  o.beforeRename = [&] { seenDuring = Read(file); };
  ASSERT_EQ(fileio::WriteAtomically(file, "new", o), "");
  EXPECT_EQ(seenDuring, "old") << "readers see the whole old file until the rename";
  EXPECT_EQ(Read(file), "new");
}

TEST(AtomicFile, AFolderThatIsAFileIsReportedNotThrown) {
  TempDir t;
  std::ofstream(t.dir / "plain") << "x";
  const std::string why = fileio::WriteAtomically(t.dir / "plain" / "prefs.json", "v");
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Read(t.dir / "plain"), "x");
}

// Writers in one process used to share "<file>.tmp-<pid>": one truncated or renamed away the other's
// half-written file. Each write must land whole.
TEST(AtomicFile, ConcurrentWritersNeverMixTheirBytes) {
  TempDir t;
  const fs::path file = t.dir / "shared.json";
  constexpr int kWriters = 4, kRounds = 60;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      const std::string body(20000 + w * 1000, static_cast<char>('a' + w));
      fileio::WriteOptions o;
      o.durability = fileio::Durability::Unsynced;
      for (int i = 0; i < kRounds; ++i)
        if (!fileio::WriteAtomically(file, body, o).empty()) ++failures;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  const std::string last = Read(file);
  ASSERT_FALSE(last.empty());
  const int w = last[0] - 'a';
  ASSERT_GE(w, 0);
  ASSERT_LT(w, kWriters);
  EXPECT_EQ(last, std::string(20000 + w * 1000, last[0]));
  EXPECT_EQ(Names(t.dir), std::vector<std::string>{"shared.json"});
}

TEST(AtomicFile, RemoveLeftoversTakesOnlyThisFilesTemporaries) {
  TempDir t;
  const fs::path file = t.dir / "outbox.json";
  for (const char* n : {"outbox.json", "outbox.json.tmp-123", "outbox.json.tmp-9-1-abc", "outbox.json.tmpfoo",
                        "outbox.json.dead.json.tmp-5", "other.json.tmp-1", "outbox.json.tmp-"})
    std::ofstream(t.dir / n) << "x";
  fs::create_directory(t.dir / "outbox.json.tmp-dir");
  auto removed = fileio::RemoveLeftovers(file);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"outbox.json.tmp-123", "outbox.json.tmp-9-1-abc"}));
  EXPECT_EQ(Names(t.dir), (std::vector<std::string>{"other.json.tmp-1", "outbox.json", "outbox.json.dead.json.tmp-5",
                                                    "outbox.json.tmp-", "outbox.json.tmp-dir", "outbox.json.tmpfoo"}));
  EXPECT_EQ(fileio::RemoveLeftovers(t.dir / "outbox.json.dead.json"),
            std::vector<std::string>{"outbox.json.dead.json.tmp-5"});
}

TEST(AtomicFile, ReadWholeRefusesWhatIsTooLarge) {
  TempDir t;
  std::ofstream(t.dir / "a") << "12345";
  auto r = fileio::ReadWhole(t.dir / "a", 5);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.text, "12345");
  r = fileio::ReadWhole(t.dir / "a", 4);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.tooLarge);
  EXPECT_EQ(r.size, 5u);
  EXPECT_TRUE(r.text.empty());
  r = fileio::ReadWhole(t.dir / "missing", 100);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.tooLarge);
}

TEST(AtomicFile, FileLockExcludesAnotherHolderUntilReleased) {
  TempDir t;
  const fs::path file = t.dir / "prefs.json";
  auto tryLock = [&] {
    const int fd = ::open(fileio::FileLock::LockPath(file).c_str(), O_RDWR | O_CREAT, 0600);
    const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return got;
  };
  {
    fileio::FileLock lock(file);
    ASSERT_TRUE(lock.Held());
    EXPECT_FALSE(tryLock()) << "a second open of the lock file must not get it";
  }
  EXPECT_TRUE(tryLock()) << "released with the object";
  std::ofstream(t.dir / "plainfile2") << "x";
  fileio::FileLock bad(t.dir / "plainfile2" / "x");
  EXPECT_FALSE(bad.Held());
}

TEST(AtomicFile, AsideNamesNeverTakeAnExistingName) {
  TempDir t;
  const fs::path file = t.dir / "prefs.json";
  const fs::path a = fileio::AsideName(file);
  std::ofstream(a) << "x";
  const fs::path b = fileio::AsideName(file);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.filename().string().rfind("prefs.json.corrupt-", 0), 0u);
  EXPECT_EQ(b.filename().string().rfind("prefs.json.corrupt-", 0), 0u);
}
