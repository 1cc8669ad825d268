// Backups and schema upgrades: an online SQLite backup taken under concurrent writes is a consistent
// prefix of them, a restore checks its file before it touches anything, PostgreSQL round-trips
// through pg_dump and pg_restore, a database of the first schema version upgrades through every
// step on both engines, and /readyz turns away from a PostgreSQL user that lost its write right.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "PgCluster.h"
#include "TestServer.h"
#include "server/CloudCli.h"
#include "server/PostgresStorage.h"
#include "server/SqliteBackup.h"
#include "server/SqliteStorage.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace backup_test {  // named: the test files share translation units in unity builds

const std::string kUser = "a1b2c3d4e5f60718293a4b5c6d7e8f90";  // the fixtures' account

std::string ReadBackupFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::filesystem::path Fixture(const std::string& name) { return std::filesystem::path(BX_SERVER_TEST_DATA) / name; }

server::Account Owner(const std::string& id = "acc1") { return {id, "owner-" + id, "hash", "", 0}; }

CloudSportData Play(int i, const std::string& user = "acc1") {
  return CloudSportData{"r" + std::to_string(i), user, "Stepper", "PlaneWar", i, 2, 3, 1000 + i};
}

std::vector<std::string> ClientIdsOf(server::Storage& storage, const std::string& user = "acc1") {
  std::vector<std::string> ids;
  for (const auto& r : storage.QuerySportRecords({user, "Stepper", 0, INT64_MAX, 1'000'000})) ids.push_back(r._id);
  return ids;
}

void Damage(const std::string& path, int firstPage, int pages) {
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::mt19937 rng(11);
  std::string junk(4096, '\0');
  for (int p = firstPage; p < firstPage + pages; ++p) {
    for (auto& c : junk) c = static_cast<char>(rng());
    ASSERT_EQ(pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(p) * 4096), 4096);
  }
  close(fd);
}

TEST(Backup, AnOnlineBackupUnderConcurrentWritesIsAConsistentPrefixOfThem) {
  TempDir dir;
  const auto live = (dir.Path() / "cloud.db").string(), copy = (dir.Path() / "copy.db").string();
  auto storage = std::make_unique<server::SqliteStorage>(live, 2);
  ASSERT_TRUE(storage->CreateAccount(Owner()));
  std::atomic<int> stored{0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      storage->AddSportRecord(Play(i), "c" + std::to_string(i), {});
      stored = i + 1;
    }
  });
  while (stored < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int before = stored;
  const auto result = server::BackupSqlite(live, copy);
  const int after = stored;
  // Writes went on while the copy was taken.
  while (stored < after + 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  writer.join();
  ASSERT_TRUE(result.ok) << result.message;

  server::SqliteStorage restored(copy, 1);
  const auto ids = ClientIdsOf(restored);
  ASSERT_GE(static_cast<int>(ids.size()), before);
  ASSERT_LE(static_cast<int>(ids.size()), after + 1);
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], "r" + std::to_string(i)) << "a prefix, no gaps";
  EXPECT_GT(static_cast<int>(ClientIdsOf(*storage).size()), after) << "the live database kept every write";
}

TEST(Backup, RestoreReplacesTheDatabaseWithTheCheckedCopy) {
  TempDir dir;
  const auto live = (dir.Path() / "cloud.db").string(), copy = (dir.Path() / "copy.db").string();
  {
    server::SqliteStorage storage(live, 1);
    storage.CreateAccount(Owner());
    for (int i = 0; i < 10; ++i) storage.AddSportRecord(Play(i), "", {});
    ASSERT_TRUE(server::BackupSqlite(live, copy).ok);
    for (int i = 10; i < 15; ++i) storage.AddSportRecord(Play(i), "", {});
  }
  const auto r = server::RestoreSqlite(copy, live);
  ASSERT_TRUE(r.ok) << r.message;
  server::SqliteStorage storage(live, 1);
  EXPECT_EQ(ClientIdsOf(storage).size(), 10u);
  EXPECT_EQ(storage.SchemaVersion(), server::SqliteStorage::LatestSchemaVersion());
}

TEST(Backup, RestoreRefusesABadCopyAndTouchesNothing) {
  TempDir dir;
  const auto live = (dir.Path() / "cloud.db").string();
  {
    server::SqliteStorage storage(live, 1);
    storage.CreateAccount(Owner());
    for (int i = 0; i < 400; ++i) storage.AddSportRecord(Play(i), "c" + std::to_string(i), {});
  }
  ASSERT_GT(std::filesystem::file_size(live), 12 * 4096u);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"damaged pages", [](const std::string& f) { Damage(f, 6, 3); }, "integrity check"},
      {"not a database", [](const std::string& f) { std::ofstream(f, std::ios::trunc) << "not a database at all"; },
       "nothing was restored"},
      {"a newer schema",
       [](const std::string& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "INSERT INTO schema_migrations VALUES (999, 0)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "newer than this server's"},
      {"no such file", [](const std::string& f) { std::filesystem::remove(f); }, "not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto copy = (dir.Path() / "copy.db").string();
    ASSERT_TRUE(server::BackupSqlite(live, copy).ok);
    c.spoil(copy);
    const auto before = ReadBackupFile(live);
    const auto r = server::RestoreSqlite(copy, live);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.said), std::string::npos) << r.message;
    EXPECT_EQ(ReadBackupFile(live), before);
  }
}

TEST(Backup, TheSubcommandsBackUpAndRestoreAndSendPostgresToItsTools) {
  TempDir dir;
  const auto db = (dir.Path() / "cloud.db").string(), copy = (dir.Path() / "b.db").string();
  {
    server::SqliteStorage storage(db, 1);
    storage.CreateAccount(Owner());
    storage.AddSportRecord(Play(1), "", {});
  }
  auto run = [](std::vector<std::string> args, std::string& said) {
    args.insert(args.begin(), "brevantix-cloud");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int rc = server::CloudCli::Run(static_cast<int>(argv.size()), argv.data(), out, err);
    said = out.str() + err.str();
    return rc;
  };
  std::string said;
  EXPECT_EQ(run({"backup", "--db", db, copy}, said), 0) << said;
  EXPECT_NE(said.find("backed up"), std::string::npos) << said;
  EXPECT_EQ(run({"restore", "--db", (dir.Path() / "new.db").string(), copy}, said), 0) << said;
  {
    server::SqliteStorage restored((dir.Path() / "new.db").string(), 1);
    EXPECT_EQ(ClientIdsOf(restored).size(), 1u);
  }
  std::ofstream(dir.Path() / "junk.db") << "junk";
  EXPECT_EQ(run({"restore", "--db", db, (dir.Path() / "junk.db").string()}, said), 1);
  EXPECT_EQ(run({"backup", "--db", "postgresql://u@/x", copy}, said), 2);
  EXPECT_NE(said.find("pg_dump"), std::string::npos) << said;
  EXPECT_EQ(run({"restore", "--db", "postgresql://u@/x", copy}, said), 2);
  EXPECT_NE(said.find("pg_restore"), std::string::npos) << said;
}

// ---- schema migrations from the first version

std::vector<std::string> SqliteSchema(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master "
                     "WHERE name NOT LIKE 'sqlite_%' ORDER BY name",
                     -1, &stmt, nullptr);
  std::vector<std::string> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

std::vector<std::string> PostgresSchema(const std::string& url) {
  pqxx::connection conn(url);
  pqxx::read_transaction tx(conn);
  std::vector<std::string> out;
  for (const auto& row : tx.exec(
           "SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || is_nullable || ' ' || "
           "COALESCE(column_default, '') || ' ' || is_identity FROM information_schema.columns "
           "WHERE table_schema = 'public' ORDER BY table_name, column_name"))
    out.push_back(row[0].as<std::string>());
  for (const auto& row : tx.exec("SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY indexname"))
    out.push_back(row[0].as<std::string>());
  return out;
}

// The first version's rows are all there and the upgraded database works as a new one does.
void ExpectUpgraded(server::Storage& storage) {
  EXPECT_EQ(storage.SchemaVersion(), server::SqliteStorage::LatestSchemaVersion());
  const auto account = storage.FindAccountByName("first-user");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->id, kUser);
  EXPECT_EQ(account->email, "first@example.com");
  const auto steps = storage.QuerySportRecords({kUser, "Stepper", 0, INT64_MAX, 100});
  ASSERT_EQ(steps.size(), 2u);
  CloudSportData first{"r1", kUser, "Stepper", "PlaneWar", 10, 20, 30, 1700000001000};
  first.clientId = "play-1";  // members added by later versions: kept where the first had them, else unset
  EXPECT_EQ(steps[0], first);
  EXPECT_FALSE(steps[1].clientId);
  EXPECT_FALSE(steps[0].avgHeartRate);
  EXPECT_EQ(steps[1]._id, "r2");
  EXPECT_EQ(storage.AddSportRecord(CloudSportData{"r4", kUser, "Stepper", "PlaneWar", 1, 1, 1, 1700000004000}, "play-1", {}).kind,
            server::AddResult::Kind::Duplicate)
      << "the first version's client ids still de-duplicate";
  EXPECT_EQ(storage.AddSportRecord(CloudSportData{"r5", kUser, "Stepper", "PlaneWar", 1, 1, 1, 1700000005000}, "play-5", {}).kind,
            server::AddResult::Kind::Stored);
  EXPECT_EQ(storage.QuerySportRecords({kUser, "Stepper", 0, INT64_MAX, 100}).back()._id, "r5");
  EXPECT_EQ(storage.CountAttempts("password:first-user", 1700000000001, 60'000).count, 1);
}

TEST(Migration, AFirstVersionSqliteFileUpgradesThroughEveryStep) {
  TempDir dir;
  const auto old = (dir.Path() / "v1.db").string(), fresh = (dir.Path() / "fresh.db").string();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ReadBackupFile(Fixture("schema-v1.sqlite.sql")).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  {
    server::SqliteStorage upgraded(old, 1);
    ExpectUpgraded(upgraded);
  }
  { server::SqliteStorage made(fresh, 1); }
  EXPECT_EQ(SqliteSchema(old), SqliteSchema(fresh)) << "an upgraded file and a new one have the same schema";
}

TEST(Migration, AFirstVersionPostgresDatabaseUpgradesThroughEveryStep) {
  std::string whyNot;
  PgCluster* pg = PgCluster::Shared(whyNot);
  if (!pg) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
  const auto old = pg->NewDatabase(), fresh = pg->NewDatabase();
  pg->Exec(old, ReadBackupFile(Fixture("schema-v1.postgres.sql")));
  {
    server::PostgresStorage upgraded(old, 2);
    ExpectUpgraded(upgraded);
  }
  { server::PostgresStorage made(fresh, 1); }
  EXPECT_EQ(PostgresSchema(old), PostgresSchema(fresh));
}

// ---- PostgreSQL: pg_dump and pg_restore, and a user that loses its write right

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

TEST(PostgresOperations, PgDumpAndPgRestoreCarryEverythingOver) {
  std::string whyNot;
  PgCluster* pg = PgCluster::Shared(whyNot);
  if (!pg) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
  TempDir dir;
  const auto from = pg->NewDatabase(), to = pg->NewDatabase();
  {
    server::PostgresStorage storage(from, 2);
    storage.CreateAccount(Owner());
    for (int i = 0; i < 20; ++i) storage.AddSportRecord(Play(i), "c" + std::to_string(i), {});
  }
  const auto dump = (dir.Path() / "cloud.dump").string();
  // As the README shows them.
  ASSERT_EQ(Shell((pg->Bin() / "pg_dump").string() + " --format=custom --file='" + dump + "' '" + from + "'"), 0);
  ASSERT_EQ(Shell((pg->Bin() / "pg_restore").string() + " --no-owner --exit-on-error --dbname='" + to + "' '" + dump + "'"),
            0);
  server::PostgresStorage restored(to, 2);
  EXPECT_EQ(restored.SchemaVersion(), server::PostgresStorage::LatestSchemaVersion());
  const auto ids = ClientIdsOf(restored);
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.front(), "r0");
  EXPECT_EQ(restored.AddSportRecord(Play(5), "c5", {}).kind, server::AddResult::Kind::Duplicate);
  EXPECT_EQ(restored.AddSportRecord(Play(20), "c20", {}).kind, server::AddResult::Kind::Stored) << "sequences restored";
  EXPECT_EQ(ClientIdsOf(restored).back(), "r20");
}

TEST(PostgresOperations, ReadyzTurnsAwayWhileTheDatabaseUserMayNotWrite) {
  std::string whyNot;
  PgCluster* pg = PgCluster::Shared(whyNot);
  if (!pg) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
  const auto url = pg->NewDatabase();
  { server::PostgresStorage schema(url, 1); }
  const std::string role = "bx_writer_" + std::to_string(getpid());
  pg->CreateUser(role);
  pg->Exec(url, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + role);
  server::PostgresStorage storage(pg->UrlAs(url, role), 2);
  TestServer srv(storage);
  ASSERT_EQ(srv.Get("/readyz").status, 200);
  const auto id = srv.SignIn("writer1", "secret1");
  ASSERT_FALSE(id.empty());

  pg->Exec(url, "REVOKE INSERT ON sport_records FROM " + role);
  const auto ready = srv.Get("/readyz");
  EXPECT_EQ(ready.status, 503);
  EXPECT_EQ(ready.Member("cause"), "no_write_right");
  const auto upload = srv.Post(CloudFunPath::gameAddSportData, CloudSportData{"", id, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson());
  EXPECT_EQ(upload.status, 503) << "retried elsewhere by the proxy, never acknowledged here";
  EXPECT_EQ(upload.State(), E_CloudDataState::add_fail);
  // The entry is written once the answer is; that may be just after the client read it.
  bool logged = false;
  for (int i = 0; i < 1000 && !logged; ++i) {
    for (const auto& e : srv.log.Requests())
      if (e.path == CloudFunPath::gameAddSportData && e.cause == "storage:no_write_right") logged = true;
    if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(logged);

  pg->Exec(url, "GRANT INSERT ON sport_records TO " + role);
  EXPECT_EQ(srv.Get("/readyz").status, 200) << "ready again without a restart";
}

}  // namespace backup_test
}  // namespace servertest
