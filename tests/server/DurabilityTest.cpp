// A database that cannot take writes (read-only, damaged) is reported by file name; writes
// answer their fail word, reads go on where they can, nothing crashes.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <random>

#include "TestServer.h"
#include "app/cloud/CloudRecords.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

// 31,536,000,000 ms, which exceeds 32 bits; the LL suffix makes the whole product 64-bit.
constexpr std::int64_t kYearMs = 365LL * 24 * 3600 * 1000;

// A database file with one account and `records` uploads; returns the account id.
std::string Seed(const std::string& path, int records) {
  { server::SqliteStorage storage(path, 1); }  // the schema
  // The rows are inserted directly through SQLite, which avoids one request per record. The
  // storage object above is closed again before this connection opens.
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // A single transaction means one commit for all rows instead of one for each.
  std::string sql = "BEGIN; INSERT INTO accounts VALUES ('acc1', 'alice', 'hash', '', 0);";
  // Times are 15,768,000 ms apart, so 2000 records would fill a year. With 20 records the last
  // lies at 299,592,000 ms, about three and a half days, and 1500 records still end within the
  // year.
  for (int i = 0; i < records; ++i)
    sql += "INSERT INTO sport_records(id, user_id, sport_type, game_type, game_data, sport_data, sport_time, "
           "create_time, client_id) VALUES ('r" + std::to_string(i) + "', 'acc1', 'Stepper', 'PlaneWar', " +
           std::to_string(i) + ", 2, 3, " + std::to_string(kYearMs * i / 2000) + ", 'c" + std::to_string(i) + "');";
  // Moves everything from the write-ahead log into the main file and empties the log. The tests
  // then damage or lock the main file alone, so the records must be there.
  sql += "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
  // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return "acc1";
}

// Makes a file unwritable even for root (the immutable flag), undone on destruction.
class Unwritable {
 public:
  explicit Unwritable(const std::string& path) : path_(path) {
    chmod(path.c_str(), 0444);
    // Removing the write permission is enough for an ordinary user. Root passes this check
    // regardless, which is when the immutable flag is needed.
    if (access(path.c_str(), W_OK) != 0) {
      ok_ = true;
      return;
    }
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    // The present flags are read first, so that setting the immutable one keeps the others.
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ok_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      // Remembered separately from ok_, so the destructor clears the flag only if it was set here.
      immutable_ = ok_;
    }
    if (fd >= 0) close(fd);
  }
  ~Unwritable() {
    // The flag has to go first: an immutable file refuses the chmod below, and could not be
    // deleted with its directory afterwards.
    if (immutable_) {
      const int fd = open(path_.c_str(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    chmod(path_.c_str(), 0644);
  }
  bool Ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
  bool immutable_ = false;
};

TEST(Durability, AReadOnlyFileServesReadsAndRefusesWritesWithTheFailWord) {
  TempDir dir;
  const auto path = (dir.Path() / "cloud.db").string();
  const auto user = Seed(path, 20);
  // Placed after seeding, which needs to write, and before the storage opens, so the file is
  // read-only from the server's first access. Being declared after dir, it is undone before the
  // directory goes.
  Unwritable guard(path);
  // Setting the flag depends on privileges and on the file system, so the test is skipped where
  // neither method works.
  if (!guard.Ok()) GTEST_SKIP() << "cannot make a file read-only here";

  server::SqliteStorage storage(path, 2);
  TestServer srv(storage);
  const auto records = CloudSportDataBack::Parse(
      srv.Post(CloudFunPath::gameGetSportData, CloudGetData{user, "Stepper", "year", 0, kYearMs}.ToJson()).text);
  ASSERT_TRUE(records);
  EXPECT_EQ(records->data.size(), 20u);

  const auto upload = srv.Post(CloudFunPath::gameAddSportData, CloudSportData{"", user, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson());
  EXPECT_EQ(upload.status, 503);
  EXPECT_EQ(upload.State(), E_CloudDataState::add_fail) << upload.Describe();
  const auto signIn = srv.Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"bobby", "", "secret2", "", ""}.ToJson());
  EXPECT_EQ(signIn.State(), E_LogInState::signin_fail) << signIn.Describe();
  EXPECT_TRUE(srv.log.Contains(path + " is read-only"));
}

// Random bytes over a few pages in the middle of a file with records.
void Damage(const std::string& path, int firstPage, int pages) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // A fixed seed writes the same bytes in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string junk(4096, '\0');
  for (int p = firstPage; p < firstPage + pages; ++p) {
    for (auto& c : junk) c = static_cast<char>(rng());
    ASSERT_EQ(pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(p) * 4096), 4096);
  }
  fsync(fd);
  close(fd);
}

TEST(Durability, ADamagedFileIsRefusedAtOpenWithItsNameAndWhatToDo) {
  TempDir dir;
  const auto path = (dir.Path() / "cloud.db").string();
  Seed(path, 1500);
  // Makes sure the damaged range lies well inside the file; writing past the end would only
  // lengthen it.
  ASSERT_GT(std::filesystem::file_size(path), 20 * 4096u);
  Damage(path, 8, 4);
  try {
    server::SqliteStorage storage(path, 2);
    FAIL() << "a damaged file was opened without complaint";
  } catch (const server::StorageError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(path + " is damaged"), std::string::npos) << what;
    EXPECT_NE(what.find("Backup and recovery"), std::string::npos) << what;
  }
}

TEST(Durability, ANonDatabaseFileIsRefusedWithItsName) {
  TempDir dir;
  const auto path = (dir.Path() / "cloud.db").string();
  {
    std::ofstream out(path);
    out << std::string(8192, 'x');
  }
  try {
    server::SqliteStorage storage(path, 1);
    FAIL() << "a file that is no database was opened";
  } catch (const server::StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace servertest
