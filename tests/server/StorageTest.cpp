// Engine behaviour below the HTTP layer: migrations, attempt counting, reset code bookkeeping.
#include <gtest/gtest.h>

#include <pqxx/pqxx>
#include <sqlite3.h>

#include "TestServer.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

// Each test below runs once per engine, with GetParam() naming it, so both must show the same
// behaviour. The order of the fields matters: they are destroyed last to first, so the storage
// closes its database before dir deletes the folder that holds the SQLite file.
class StorageEngine : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    std::string whyNot;
    url = FreshDatabase(GetParam(), dir, whyNot);
    // GTEST_SKIP returns from SetUp and the test body is not run, so no test meets the null
    // storage left here.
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
  // The account is a probe: had reopening rebuilt the tables, the lookup at the end would not find
  // it.
  ASSERT_TRUE(storage->CreateAccount({"id1", "vera1", "h", "", 1}));
  storage.reset();
  storage = server::Storage::Open(url, 2);
  EXPECT_EQ(storage->SchemaVersion(), server::SqliteStorage::LatestSchemaVersion());
  EXPECT_TRUE(storage->FindAccountByName("vera1"));
}

TEST_P(StorageEngine, RefusesADatabaseFromANewerServer) {
  // The test's own storage is closed first, so the version row is written from outside and then
  // read by a fresh Open.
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
    // Without the commit pqxx rolls the insert back when tx is destroyed, and Open would meet the
    // normal schema.
    tx.commit();
  }
  try {
    server::Storage::Open(url, 1);
    // FAIL records the failure and returns; it does not throw, so the catch below handles nothing
    // but what Open throws.
    FAIL() << "opened a newer schema";
  } catch (const server::StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
  }
}

TEST_P(StorageEngine, AttemptsAreCountedPerKeyWithinTheWindow) {
  // With a window of 100 and a limit of 2, the attempts at 1000 and 1050 fill the quota. At 1099
  // the first is 99 old and still counts.
  EXPECT_TRUE(storage->TakeAttempt("k", 1000, 100, 2));
  EXPECT_TRUE(storage->TakeAttempt("k", 1050, 100, 2));
  EXPECT_FALSE(storage->TakeAttempt("k", 1099, 100, 2));
  EXPECT_TRUE(storage->TakeAttempt("other", 1099, 100, 2));
  // This passes only if the refused attempt at 1099 was not recorded: otherwise 1050 and 1099
  // would already fill the limit.
  EXPECT_TRUE(storage->TakeAttempt("k", 1100, 100, 2));  // the one at 1000 left the window
  EXPECT_FALSE(storage->TakeAttempt("k", 1100, 100, 2));
  EXPECT_TRUE(storage->TakeAttempt("k", 1100, 100, 0));  // no limit
}

TEST_P(StorageEngine, CountedFailuresReportTheirWindowAndArePruned) {
  storage->AddAttempt("name", 1000, 500);
  storage->AddAttempt("name", 1200, 500);
  storage->AddAttempt("other", 1300, 500);
  // At 1300 a window of 400 reaches back to 900, so both events of this key count and the one
  // under "other" does not.
  auto w = storage->CountAttempts("name", 1300, 400);
  EXPECT_EQ(w.count, 2);
  EXPECT_EQ(w.oldestMs, 1000);
  w = storage->CountAttempts("name", 1300, 200);  // the one at 1000 is outside
  EXPECT_EQ(w.count, 1);
  EXPECT_EQ(w.oldestMs, 1200);
  storage->AddAttempt("name", 1600, 500);  // forgets its own events at or before 1100
  // The wide window hides nothing, so the count shows what is still stored: 1200 and 1600.
  EXPECT_EQ(storage->CountAttempts("name", 1600, 10'000).count, 2);
  // Pruning ignores the key and includes its bound: 1200 under "name" and 1300 under "other" both
  // go, and 1600 stays.
  storage->PruneAttempts(1300);
  EXPECT_EQ(storage->CountAttempts("name", 1600, 10'000).count, 1);
  EXPECT_EQ(storage->CountAttempts("other", 1600, 10'000).count, 0);
  EXPECT_EQ(storage->CountAttempts("never", 1600, 10'000).count, 0);
}

TEST_P(StorageEngine, ResetCodesAreCheckedAtomically) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "wendy", "old", "w@example.com", 1}));
  server::ResetCode code{"acc", "hash", "salt", 1000, 2000, 0};
  storage->StoreResetCode(code);
  // The storage calls the matcher with the stored code, so a test can force either verdict. The
  // accepting one still checks that hash and salt came back unchanged.
  auto never = [](const server::ResetCode&) { return false; };
  auto always = [](const server::ResetCode& c) { return c.codeHash == "hash" && c.salt == "salt"; };
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, never, "new"), server::ResetResult::Wrong);
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, never, "new"), server::ResetResult::Wrong);
  // The limit is 2, so two wrong guesses use the code up. Even a right guess is then turned away,
  // and the password stays as it was.
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 2, always, "new"), server::ResetResult::NoActiveCode);
  EXPECT_EQ(storage->FindAccountByName("wendy")->passwordHash, "old");

  storage->StoreResetCode(code);
  EXPECT_EQ(storage->UseResetCode("acc", 2000, 5, always, "new"), server::ResetResult::NoActiveCode);  // expired
  storage->StoreResetCode(code);
  // The expiry time itself is already too late: 2000 fails above, while 1999 works. Success also
  // consumes the code, as the repeat below shows.
  EXPECT_EQ(storage->UseResetCode("acc", 1999, 5, always, "new"), server::ResetResult::Done);
  EXPECT_EQ(storage->FindAccountByName("wendy")->passwordHash, "new");
  EXPECT_EQ(storage->UseResetCode("acc", 1999, 5, always, "newer"), server::ResetResult::NoActiveCode);

  const auto id = storage->StoreResetCode(code);
  storage->DeleteResetCode(id);
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 5, always, "x"), server::ResetResult::NoActiveCode);
}

TEST_P(StorageEngine, DeletingAnAccountTakesItsCodesAndRecords) {
  ASSERT_TRUE(storage->CreateAccount({"acc", "xena1", "h", "", 1}));
  storage->StoreResetCode({"acc", "hash", "salt", 1000, 2000, 0});
  storage->AddSportRecord({"r1", "acc", "Stepper", "PlaneWar", 1, 2, 3, 1500}, "c1");
  ASSERT_TRUE(storage->DeleteAccount("acc"));
  EXPECT_FALSE(storage->DeleteAccount("acc"));
  ASSERT_TRUE(storage->CreateAccount({"acc", "xena1", "h", "", 1}));  // same id again, nothing left behind
  EXPECT_TRUE(storage->QuerySportRecords({"acc", "Stepper", 0, INT64_MAX, 10}).empty());
  // The matcher accepts anything and 1500 lies before the expiry at 2000, so this result means
  // that no code was left to match.
  EXPECT_EQ(storage->UseResetCode("acc", 1500, 5, [](const auto&) { return true; }, "x"), server::ResetResult::NoActiveCode);
  // "c1" was already used before the deletion. Had the old record survived, this would not count
  // as newly stored.
  EXPECT_EQ(storage->AddSportRecord({"r2", "acc", "Stepper", "PlaneWar", 1, 2, 3, 1500}, "c1").kind,
            server::AddResult::Kind::Stored);
}

TEST_P(StorageEngine, TextsKeepEveryByte) {
  // Multi-byte characters, both kinds of quote, a backslash and the LIKE wildcards: text that goes
  // wrong when it is pasted into a statement or compared as a pattern.
  const std::string name = "\xe5\xbc\xa0\xe4\xb8\x89 O'Neil \"q\" \\ %_";
  ASSERT_TRUE(storage->CreateAccount({"acc", name, "h", "", 1}));
  EXPECT_EQ(storage->FindAccountByName(name)->userName, name);
  // The stored name ends in "%_", so a lookup by LIKE would accept this one ending in "%%", and a
  // bare "%" as well.
  EXPECT_FALSE(storage->FindAccountByName("\xe5\xbc\xa0\xe4\xb8\x89 O'Neil \"q\" \\ %%"));
  EXPECT_FALSE(storage->FindAccountByName("%"));
}

// The engine name becomes the suffix of the test name, where gtest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, StorageEngine, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
