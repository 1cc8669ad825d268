// Engine behaviour below the HTTP layer: migrations, attempt counting, reset code bookkeeping.
#include <gtest/gtest.h>

#include <pqxx/pqxx>
#include <sqlite3.h>

#include <fstream>

#include "ServiceInstance.h"
#include "TestServer.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

class StorageEngine : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    std::string whyNot;
    url = FreshDatabase(GetParam(), dir, whyNot);
    if (url.empty()) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
    storage = server::Storage::Open(url, 2);
  }
  TempDir dir;
  std::string url;
  std::unique_ptr<server::Storage> storage;
};

TEST_P(StorageEngine, OpensAtTheLatestSchemaAndReopensWithoutChanges) {
  EXPECT_EQ(storage->SchemaVersion(), server::SqliteStorage::LatestSchemaVersion());
  EXPECT_EQ(server::SqliteStorage::LatestSchemaVersion(), server::PostgresStorage::LatestSchemaVersion());
  ASSERT_TRUE(storage->CreateAccount({"id1", "vera1", "h", "", 1}));
  storage.reset();
  storage = server::Storage::Open(url, 2);
  EXPECT_EQ(storage->SchemaVersion(), server::SqliteStorage::LatestSchemaVersion());
  EXPECT_TRUE(storage->FindAccountByName("vera1"));
}

TEST_P(StorageEngine, RefusesADatabaseFromANewerServer) {
  storage.reset();
  if (GetParam() == Engine::Sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(url.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO schema_migrations VALUES (99, 0)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    pqxx::connection c(url);
    pqxx::work tx(c);
    tx.exec("INSERT INTO schema_migrations VALUES (99, 0)");
    tx.commit();
  }
  try {
    server::Storage::Open(url, 1);
    FAIL() << "opened a newer schema";
  } catch (const server::StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
  }
}

TEST_P(StorageEngine, ADatabaseFromBeforeHeartRatesIsMigratedAndKeepsItsRecords) {
  ASSERT_TRUE(storage->CreateAccount({"id1", "vera1", "h", "", 1}));
  ASSERT_EQ(storage->AddSportRecord(CloudSportData{"r1", "id1", "Stepper", "PlaneWar", 1, 2, 3, 10}, "c1", {}).kind,
            server::AddResult::Kind::Stored);
  storage.reset();
  // Back to the schema before the heart-rate columns.
  const char* undo =
      "ALTER TABLE sport_records DROP COLUMN avg_heart_rate; ALTER TABLE sport_records DROP COLUMN max_heart_rate;"
      "DELETE FROM schema_migrations WHERE version = 3;";
  if (GetParam() == Engine::Sqlite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(url.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, undo, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  } else {
    pqxx::connection c(url);
    pqxx::work tx(c);
    tx.exec(undo);
    tx.commit();
  }
  storage = server::Storage::Open(url, 2);
  EXPECT_EQ(storage->SchemaVersion(), 3);
  CloudSportData withHeart{"r2", "id1", "Stepper", "PlaneWar", 4, 5, 6, 20};
  withHeart.avgHeartRate = 128, withHeart.maxHeartRate = 166;
  ASSERT_EQ(storage->AddSportRecord(withHeart, "c2", {}).kind, server::AddResult::Kind::Stored);
  const auto back = storage->QuerySportRecords({"id1", "Stepper", 0, 100, 10});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].clientId, "c1");
  EXPECT_EQ(back[0].avgHeartRate, std::nullopt) << "a record from before has none";
  EXPECT_EQ(back[1].avgHeartRate, 128);
  EXPECT_EQ(back[1].maxHeartRate, 166);
}

TEST_P(StorageEngine, AttemptsAreCountedPerKeyWithinTheWindow) {
  const std::vector<server::RateLimit> two{{2, 100}};
  EXPECT_TRUE(storage->TakeAttempt("k", 1000, two).taken);
  EXPECT_TRUE(storage->TakeAttempt("k", 1050, two).taken);
  const auto refused = storage->TakeAttempt("k", 1099, two);
  EXPECT_FALSE(refused.taken);
  EXPECT_EQ(refused.retryAfterMs, 1);  // the one at 1000 leaves at 1100
  EXPECT_TRUE(storage->TakeAttempt("other", 1099, two).taken);
  EXPECT_TRUE(storage->TakeAttempt("k", 1100, two).taken);  // the one at 1000 left the window
  EXPECT_FALSE(storage->TakeAttempt("k", 1100, two).taken);
  EXPECT_TRUE(storage->TakeAttempt("k", 1100, {}).taken);  // no limit
  EXPECT_EQ(storage->CountAttempts("k", 1100, 1000).count, 2);  // refused ones were not counted
}

TEST_P(StorageEngine, TieredLimitsWaitForTheFullestTier) {
  // Two within 100 ms, three within 1000 ms.
  const std::vector<server::RateLimit> tiers{{2, 100}, {3, 1000}};
  EXPECT_TRUE(storage->TakeAttempt("k", 1000, tiers).taken);
  EXPECT_TRUE(storage->TakeAttempt("k", 1010, tiers).taken);
  auto r = storage->TakeAttempt("k", 1050, tiers);
  EXPECT_FALSE(r.taken);
  EXPECT_EQ(r.retryAfterMs, 50);  // the first tier frees at 1100
  EXPECT_TRUE(storage->TakeAttempt("k", 1200, tiers).taken);
  r = storage->TakeAttempt("k", 1300, tiers);
  EXPECT_FALSE(r.taken);
  EXPECT_EQ(r.retryAfterMs, 700);  // the second tier frees when the one at 1000 leaves it
  EXPECT_TRUE(storage->TakeAttempt("k", 2000, tiers).taken);
}

TEST_P(StorageEngine, ReleasedAndClearedAttemptsNoLongerCount) {
  const std::vector<server::RateLimit> one{{1, 1000}};
  ASSERT_TRUE(storage->TakeAttempt("k", 1000, one).taken);
  EXPECT_FALSE(storage->TakeAttempt("k", 1001, one).taken);
  storage->ReleaseAttempt("k", 1000);
  EXPECT_TRUE(storage->TakeAttempt("k", 1002, one).taken);
  storage->ReleaseAttempt("k", 999);  // nothing counted then: nothing taken back
  EXPECT_FALSE(storage->TakeAttempt("k", 1003, one).taken);

  // Two counted in the same millisecond: a release takes back one of them only.
  const std::vector<server::RateLimit> three{{3, 1000}};
  ASSERT_TRUE(storage->TakeAttempt("same", 5000, three).taken);
  ASSERT_TRUE(storage->TakeAttempt("same", 5000, three).taken);
  storage->ReleaseAttempt("same", 5000);
  EXPECT_EQ(storage->CountAttempts("same", 5000, 1000).count, 1);

  storage->ClearAttempts("k");
  EXPECT_EQ(storage->CountAttempts("k", 1003, 10'000).count, 0);
  EXPECT_EQ(storage->CountAttempts("same", 5000, 1000).count, 1);  // other keys stay
}

TEST_P(StorageEngine, CountedAttemptsReportTheirWindowAndArePruned) {
  const std::vector<server::RateLimit> many{{100, 500}};
  storage->TakeAttempt("name", 1000, many);
  storage->TakeAttempt("name", 1200, many);
  storage->TakeAttempt("other", 1300, many);
  auto w = storage->CountAttempts("name", 1300, 400);
  EXPECT_EQ(w.count, 2);
  EXPECT_EQ(w.oldestMs, 1000);
  w = storage->CountAttempts("name", 1300, 200);  // the one at 1000 is outside
  EXPECT_EQ(w.count, 1);
  EXPECT_EQ(w.oldestMs, 1200);
  storage->TakeAttempt("name", 1600, many);  // forgets its own events at or before 1100
  EXPECT_EQ(storage->CountAttempts("name", 1600, 10'000).count, 2);
  storage->PruneAttempts(1300);
  EXPECT_EQ(storage->CountAttempts("name", 1600, 10'000).count, 1);
  EXPECT_EQ(storage->CountAttempts("other", 1600, 10'000).count, 0);
  EXPECT_EQ(storage->CountAttempts("never", 1600, 10'000).count, 0);
}

TEST_P(StorageEngine, ResetCodesAreCheckedAtomically) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "wendy", "old", "w@example.com", 1}));
  server::ResetCode code{"acc", "hash", "salt", 1000, 2000, 0};
  storage->StoreResetCode(code);
  auto never = [](const server::ResetCode&) { return false; };
  auto always = [](const server::ResetCode& c) { return c.codeHash == "hash" && c.salt == "salt"; };
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, never, "new"), server::ResetResult::Wrong);
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, never, "new"), server::ResetResult::Wrong);
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, always, "new"), server::ResetResult::NoActiveCode);
  EXPECT_EQ(storage->FindAccountByName("wendy")->passwordHash, "old");

  storage->KeepOnlyResetCode("acc", storage->StoreResetCode(code));
  EXPECT_EQ(storage->UseResetCode("acc", 2000, 5, always, "new"), server::ResetResult::NoActiveCode);  // expired
  storage->StoreResetCode(code);
  EXPECT_EQ(storage->UseResetCode("acc", 1999, 5, always, "new"), server::ResetResult::Done);
  EXPECT_EQ(storage->FindAccountByName("wendy")->passwordHash, "new");
  EXPECT_EQ(storage->UseResetCode("acc", 1999, 5, always, "newer"), server::ResetResult::NoActiveCode);

  const auto id = storage->StoreResetCode(code);
  storage->DeleteResetCode(id);
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 5, always, "x"), server::ResetResult::NoActiveCode);
}

TEST_P(StorageEngine, AnEarlierCodeStaysUntilTheNewOneIsKept) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "wendy", "old", "w@example.com", 1}));
  const auto isCode = [](const char* hash) { return [hash](const server::ResetCode& c) { return c.codeHash == hash; }; };
  storage->StoreResetCode({"acc", "first", "salt", 1000, 5000, 0});
  storage->StoreResetCode({"acc", "second", "salt", 1100, 5000, 0});
  // Both are live while the second is on its way; a wrong guess counts against each.
  EXPECT_EQ(storage->UseResetCode("acc", 1200, 1, isCode("none"), "x"), server::ResetResult::Wrong);
  EXPECT_EQ(storage->UseResetCode("acc", 1200, 1, isCode("first"), "x"), server::ResetResult::NoActiveCode);

  storage->StoreResetCode({"acc", "first", "salt", 1300, 5000, 0});
  const auto third = storage->StoreResetCode({"acc", "third", "salt", 1400, 5000, 0});
  storage->DeleteResetCode(third);  // its mail failed
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 5, isCode("first"), "by-first"), server::ResetResult::Done);
  EXPECT_EQ(storage->FindAccountByName("wendy")->passwordHash, "by-first");

  storage->StoreResetCode({"acc", "first", "salt", 1600, 5000, 0});
  storage->KeepOnlyResetCode("acc", storage->StoreResetCode({"acc", "fourth", "salt", 1700, 5000, 0}));
  EXPECT_EQ(storage->UseResetCode("acc", 1800, 5, isCode("first"), "x"), server::ResetResult::Wrong);
  EXPECT_EQ(storage->UseResetCode("acc", 1800, 5, isCode("fourth"), "by-fourth"), server::ResetResult::Done);
}

TEST_P(StorageEngine, DeviceTokensBelongToOneAccountAndTheNewestAreKept) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "wendy", "h", "", 1}));
  ASSERT_TRUE(storage->CreateAccount({"bcc", "xaver", "h", "", 1}));
  for (int i = 0; i < 4; ++i) storage->AddDeviceToken("acc", "t" + std::to_string(i), 1000 + i, 3);
  storage->AddDeviceToken("bcc", "u0", 1000, 3);
  storage->AddDeviceToken("nobody", "n0", 1000, 3);  // no such account: nothing stored
  EXPECT_FALSE(storage->DeviceTokenAccount("t0"));  // the oldest went beyond three
  for (const char* t : {"t1", "t2", "t3"}) EXPECT_EQ(storage->DeviceTokenAccount(t).value_or(""), "acc") << t;
  EXPECT_EQ(storage->DeviceTokenAccount("u0").value_or(""), "bcc");
  EXPECT_FALSE(storage->DeviceTokenAccount("n0"));
  ASSERT_TRUE(storage->DeleteAccount("acc"));
  EXPECT_FALSE(storage->DeviceTokenAccount("t3"));
  EXPECT_TRUE(storage->DeviceTokenAccount("u0"));
}

TEST_P(StorageEngine, DeletingAnAccountTakesItsCodesAndRecords) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "xena1", "h", "", 1}));
  storage->StoreResetCode({"acc", "hash", "salt", 1000, 2000, 0});
  storage->AddSportRecord({"r1", "acc", "Stepper", "PlaneWar", 1, 2, 3, 1500}, "c1", {});
  ASSERT_TRUE(storage->DeleteAccount("acc"));
  EXPECT_FALSE(storage->DeleteAccount("acc"));
  ASSERT_TRUE(storage->CreateAccount({"acc", "xena1", "h", "", 1}));  // same id again, nothing left behind
  EXPECT_TRUE(storage->QuerySportRecords({"acc", "Stepper", 0, INT64_MAX, 10}).empty());
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 5, [](const auto&) { return true; }, "x"), server::ResetResult::NoActiveCode);
  EXPECT_EQ(storage->AddSportRecord({"r2", "acc", "Stepper", "PlaneWar", 1, 2, 3, 1500}, "c1", {}).kind,
            server::AddResult::Kind::Stored);
}

TEST_P(StorageEngine, TextsKeepEveryByte) {
  const std::string name = "\xe5\xbc\xa0\xe4\xb8\x89 O'Neil \"q\" \\ %_";
  ASSERT_TRUE(storage->CreateAccount({"acc", name, "h", "", 1}));
  EXPECT_EQ(storage->FindAccountByName(name)->userName, name);
  EXPECT_FALSE(storage->FindAccountByName("\xe5\xbc\xa0\xe4\xb8\x89 O'Neil \"q\" \\ %%"));
  EXPECT_FALSE(storage->FindAccountByName("%"));
}

// Damage under a running server: SQLite itself only notices it when a request reads the broken
// page, so writes could go on being acknowledged into pages that are never read back.
TEST(SqliteDamage, ADamagedFileFoundWhileServingStopsAcknowledgingWrites) {
  TempDir dir;
  const std::string path = (dir.Path() / "cloud.db").string();
  server::SqliteStorage storage(path, 2);
  server::ManualClock clock;
  Instance one(storage, clock, dir.Path() / "outbox", FastSettings());
  const auto made = one.Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"keeper", "", "secret1", "", ""}.ToJson());
  const std::string id = made.body.value("_id", "");
  ASSERT_FALSE(id.empty());
  const auto upload = [&](int i) {
    return one.Call(CloudFunPath::gameAddSportData, CloudSportData{"", id, "Stepper", "PlaneWar", i, i, i, 0}.ToJson());
  };
  for (int i = 0; i < 400; ++i) ASSERT_EQ(State(upload(i)), E_CloudDataState::add_success);
  EXPECT_EQ(storage.CheckIntegrity(), "ok");
  EXPECT_TRUE(storage.Health().writable);

  // Everything into the main file, then the header of every page but the first overwritten.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const auto size = std::filesystem::file_size(path);
  ASSERT_GT(size, 8u * 4096);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    for (std::uintmax_t at = 4096; at + 8 <= size; at += 4096) {
      f.seekp(static_cast<std::streamoff>(at));
      f.write("\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 8);
    }
  }
  EXPECT_NE(storage.CheckIntegrity(), "ok");
  EXPECT_FALSE(storage.Health().writable);
  EXPECT_EQ(storage.Health().cause, "damaged");
  const auto refused = upload(999);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(State(refused), E_CloudDataState::add_fail);
  EXPECT_TRUE(one.log.Contains("is damaged"));
}

INSTANTIATE_TEST_SUITE_P(Engines, StorageEngine, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
