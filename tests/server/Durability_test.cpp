// A database that cannot take writes (read-only, damaged) is reported by file name; writes
// answer their fail word, reads go on where they can, nothing crashes.
#include <fcntl.h>
#include <linux/fs.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>
#include <vector>
#include <random>

#include "TestServer.h"
#include "wire/CloudRecords.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

constexpr std::int64_t kYearMs = 365LL * 24 * 3600 * 1000;

// A database file with one account and `records` uploads; returns the account id.
std::string Seed(const std::string& path, int records) {
  { server::SqliteStorage storage(path, 1); }  // the schema
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql = "BEGIN; INSERT INTO accounts VALUES ('acc1', 'alice', 'hash', '', 0);";
  for (int i = 0; i < records; ++i)
    sql += "INSERT INTO sport_records(id, user_id, sport_type, game_type, game_data, sport_data, sport_time, "
           "create_time, client_id) VALUES ('r" + std::to_string(i) + "', 'acc1', 'Stepper', 'PlaneWar', " +
           std::to_string(i) + ", 2, 3, " + std::to_string(kYearMs * i / 2000) + ", 'c" + std::to_string(i) + "');";
  sql += "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  return "acc1";
}

// Makes a file unwritable even for root (the immutable flag), undone on destruction.
class Unwritable {
 public:
  explicit Unwritable(const std::string& path) : path_(path) {
    chmod(path.c_str(), 0444);
    if (access(path.c_str(), W_OK) != 0) {
      ok_ = true;
      return;
    }
    const int fd = open(path.c_str(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ok_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      immutable_ = ok_;
    }
    if (fd >= 0) close(fd);
  }
  ~Unwritable() {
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
  Unwritable guard(path);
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
  const auto ready = srv.Get("/readyz");
  EXPECT_EQ(ready.status, 503) << "a balancer sends uploads elsewhere";
  EXPECT_EQ(ready.Member("cause"), "read_only");
  EXPECT_EQ(srv.Get("/healthz").status, 200) << "the process itself is fine";
}

// Random bytes over a few pages in the middle of a file with records.
void Damage(const std::string& path, int firstPage, int pages) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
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

// Damage that appears while the server runs (the file changed under it): once SQLite reports it,
// no write is acknowledged any more, also where it would land on sound pages.
TEST(Durability, DamageFoundWhileRunningStopsAcknowledgingWrites) {
  TempDir dir;
  const auto path = (dir.Path() / "cloud.db").string();
  const auto user = Seed(path, 1500);
  // The root page of the index the records query walks: damage there is met by every query.
  int root = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sport_records_by_user'", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW) root = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  ASSERT_GT(root, 1);
  server::SqliteStorage storage(path, 2);
  TestServer srv(storage);
  Damage(path, root - 1, 1);  // pages count from 1

  const auto query = srv.Post(CloudFunPath::gameGetSportData, CloudGetData{user, "Stepper", "year", 0, INT64_MAX}.ToJson());
  EXPECT_EQ(query.status, 503);
  EXPECT_EQ(query.State(), E_CloudDataState::get_fail) << query.Describe();
  EXPECT_TRUE(srv.log.Contains(path)) << "the log names the file";

  const auto signIn = srv.Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"bobby", "", "secret2", "", ""}.ToJson());
  EXPECT_EQ(signIn.State(), E_LogInState::signin_fail) << signIn.Describe();
  EXPECT_EQ(signIn.status, 503);
  EXPECT_TRUE(srv.log.Contains(path + " is damaged"));
  EXPECT_FALSE(storage.FindAccountByName("bobby"));
  const auto ready = srv.Get("/readyz");
  EXPECT_EQ(ready.status, 503);
  EXPECT_EQ(ready.Member("cause"), "damaged");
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

#ifdef BX_CLOUD_BIN
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

// Every upload answered "add_success" is found after the server process is killed outright in
// the middle of a stream of uploads.
TEST(Durability, NoAcknowledgedUploadIsLostWhenTheServerIsKilled) {
  TempDir dir;
  const auto db = (dir.Path() / "cloud.db").string();
  const int port = FreePort();
  ASSERT_GT(port, 0);
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  const std::string outbox = (dir.Path() / "outbox").string();
  const std::string logFile = (dir.Path() / "server.log").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    execl(BX_CLOUD_BIN, BX_CLOUD_BIN, "--listen", listen.c_str(), "--db", db.c_str(), "--outbox", outbox.c_str(),
          "--threads", "8", "--argon2-memory-kib", "8", "--argon2-passes", "1", "--no-access-log",
          "--uploads-per-minute", "0", "--uploads-per-day", "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{child};

  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  client.set_read_timeout(10, 0);
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    if (auto r = client.Get("/healthz"); r && r->status == 200) up = true;
    else usleep(50'000);
  }
  ASSERT_TRUE(up) << "the server did not come up";
  const auto made = client.Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"killer", "", "secret1", "", ""}.ToText(),
                                "application/json");
  ASSERT_TRUE(made);
  const std::string user = nlohmann::json::parse(made->body, nullptr, false).value("_id", "");
  ASSERT_FALSE(user.empty()) << made->body;

  constexpr int kUploaders = 4;
  constexpr int kKillAfter = 150;  // acknowledged uploads
  std::atomic<int> acknowledged{0};
  std::atomic<bool> stop{false};
  std::vector<std::vector<std::string>> ids(kUploaders);
  std::vector<std::thread> uploaders;
  for (int t = 0; t < kUploaders; ++t)
    uploaders.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port);
      c.set_connection_timeout(1, 0);
      c.set_read_timeout(10, 0);
      for (int n = 0; n < 5000 && !stop; ++n) {
        auto body = CloudSportData{"", user, "Stepper", "PlaneWar", n, t, 1, 0}.ToJson();
        body["clientId"] = std::string("t").append(std::to_string(t)).append("-").append(std::to_string(n));
        const auto r = c.Post(CloudFunPath::gameAddSportData, body.dump(), "application/json");
        if (!r) break;  // the server is gone
        const auto j = nlohmann::json::parse(r->body, nullptr, false);
        if (j.is_object() && j.value("state", "") == E_CloudDataState::add_success) {
          ids[t].push_back(j.value("_id", ""));
          acknowledged.fetch_add(1);
        }
      }
    });
  for (int i = 0; i < 400 && acknowledged.load() < kKillAfter; ++i) usleep(25'000);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  reaper.pid = -1;
  stop = true;
  for (auto& th : uploaders) th.join();

  std::set<std::string> acked;
  for (const auto& v : ids) acked.insert(v.begin(), v.end());
  ASSERT_GE(acked.size(), static_cast<std::size_t>(kKillAfter) / 2) << "too few uploads got through to test anything";
  server::SqliteStorage storage(db, 1);
  std::set<std::string> found;
  for (const auto& r : storage.QuerySportRecords({user, "Stepper", 0, INT64_MAX, 100'000})) found.insert(r._id);
  for (const auto& id : acked) EXPECT_TRUE(found.count(id)) << "acknowledged upload " << id << " was lost";
}
#endif

}  // namespace
}  // namespace servertest
