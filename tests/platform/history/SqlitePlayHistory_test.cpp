#include "platform/history/SqlitePlayHistory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "app/history/SeriesPacking.h"

namespace fs = std::filesystem;
using history::Play;
using platform::SqlitePlayHistory;

namespace {

fs::path Dir(const std::string& name) {
  auto d = fs::temp_directory_path() / ("bx-sqlite-history-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

Play MakePlay(const std::string& id, int64_t startMs, int seconds, int heartRate = 120) {
  Play p;
  p.clientId = id;
  p.userid = "u1";
  p.sportType = "Keyboard_Ride";
  p.gameType = "飞机,\"x\"";
  p.startMs = startMs;
  p.utcOffsetSeconds = -18000;
  p.sportTime = seconds;
  p.sportData = seconds * 3;
  p.gameData = 77;
  p.laps = {{0, seconds / 2}, {seconds / 2, seconds - seconds / 2}};
  for (int s = 0; s < seconds; ++s)
    p.series.push_back({s, s * 3, s, 80 + s % 5, heartRate > 0 ? heartRate + s % 3 : history::kNone, s * 1.25});
  p.Summarise();
  return p;
}

void Sql(sqlite3* db, const char* sql) {
  char* err = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

}  // namespace

TEST(SqlitePlayHistory, KeepsPlaysWithTheirSecondsAcrossReopening) {
  const auto file = Dir("reopen") / "h.sqlite";
  const Play a = MakePlay("a", 1'000'000, 7200), b = MakePlay("b", 2'000'000, 1), c = MakePlay("c", 3'000'000, 30, 0);
  {
    SqlitePlayHistory h(file);
    ASSERT_TRUE(h.Ok()) << h.Error();
    EXPECT_EQ(h.SchemaVersion(), SqlitePlayHistory::kSchemaVersion);
    h.Add(c), h.Add(a), h.Add(b);
    // Seen at once, whether or not the writer has got to it yet.
    ASSERT_TRUE(h.Find("a"));
    EXPECT_EQ(*h.Find("a"), a);
    EXPECT_TRUE(h.Flush());
  }
  SqlitePlayHistory h(file);
  ASSERT_TRUE(h.Ok()) << h.Error();
  const auto all = h.Between(0, 4'000'000);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], a);
  EXPECT_EQ(all[1], b);
  EXPECT_EQ(all[2], c);
  EXPECT_EQ(all[2].avgHeartRate, history::kNone);
  const auto some = h.SummariesBetween(1'500'000, 3'000'000);
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].clientId, "b");
  EXPECT_TRUE(some[0].series.empty());
  EXPECT_EQ(some[0].maxHeartRate, b.maxHeartRate);
  EXPECT_FALSE(h.Find("zzz"));
}

TEST(SqlitePlayHistory, ASecondCopyOfAPlayReplacesTheFirst) {
  SqlitePlayHistory h(Dir("replace") / "h.sqlite");
  Play p = MakePlay("same", 5000, 10);
  h.Add(p);
  ASSERT_TRUE(h.Flush());
  p.gameData = 999;
  p.closedEarly = true;
  h.Add(p);
  ASSERT_TRUE(h.Flush());
  const auto all = h.Between(0, 10000);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].gameData, 999);
  EXPECT_TRUE(all[0].closedEarly);
}

TEST(SqlitePlayHistory, WritesAheadInWalMode) {
  const auto file = Dir("wal") / "h.sqlite";
  SqlitePlayHistory h(file);
  h.Add(MakePlay("w", 1, 3));
  ASSERT_TRUE(h.Flush());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST(SqlitePlayHistory, MigratesAFileOfTheFirstVersion) {
  const auto file = Dir("migrate") / "h.sqlite";
  const Play old = MakePlay("old", 42'000, 20, 150);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Sql(db,
        "CREATE TABLE plays(clientId TEXT PRIMARY KEY NOT NULL, userid TEXT NOT NULL, sportType TEXT NOT NULL, "
        "gameType TEXT NOT NULL, gameData INTEGER NOT NULL, sportData INTEGER NOT NULL, sportTime INTEGER NOT NULL, "
        "startMs INTEGER NOT NULL, utcOffset INTEGER NOT NULL, series BLOB NOT NULL);"
        "CREATE INDEX plays_start ON plays(startMs); PRAGMA user_version = 1;");
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO plays VALUES('old', 'u1', 'Keyboard_Ride', 'g', 77, 60, 20, 42000, "
                                     "-18000, ?1)", -1, &s, nullptr), SQLITE_OK);
    const std::string blob = history::PackSeries(old.series);
    sqlite3_bind_blob(s, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  SqlitePlayHistory h(file);
  ASSERT_TRUE(h.Ok()) << h.Error();
  EXPECT_EQ(h.SchemaVersion(), 2);
  auto p = h.Find("old");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->series, old.series);
  EXPECT_TRUE(p->laps.empty());
  EXPECT_FALSE(p->closedEarly);
  // The heart-rate summary the first version did not have is filled in from the seconds.
  EXPECT_EQ(p->avgHeartRate, old.avgHeartRate);
  EXPECT_EQ(p->maxHeartRate, 152);
  // And the migrated file takes new plays.
  h.Add(MakePlay("new", 50'000, 5));
  EXPECT_TRUE(h.Flush());
  EXPECT_EQ(h.SummariesBetween(0, 100'000).size(), 2u);
}

TEST(SqlitePlayHistory, AFileOfANewerVersionIsReadButNeverWritten) {
  const auto file = Dir("newer") / "h.sqlite";
  {
    SqlitePlayHistory h(file);
    h.Add(MakePlay("kept", 1, 3));
    ASSERT_TRUE(h.Flush());
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Sql(db, "PRAGMA user_version = 9");
    sqlite3_close(db);
  }
  SqlitePlayHistory h(file);
  ASSERT_TRUE(h.Ok());
  EXPECT_TRUE(h.Find("kept"));
  h.Add(MakePlay("later", 2, 3));
  EXPECT_FALSE(h.Flush());
  EXPECT_TRUE(h.Find("later"));  // kept in memory while the app runs
}

TEST(SqlitePlayHistory, AnUnopenableFileKeepsPlaysInMemoryAndSaysSo) {
  const auto dir = Dir("unopenable");
  fs::create_directories(dir / "h.sqlite");  // a folder where the file should be
  SqlitePlayHistory h(dir / "h.sqlite");
  EXPECT_FALSE(h.Ok());
  EXPECT_FALSE(h.Error().empty());
  h.Add(MakePlay("mem", 1, 2));
  EXPECT_FALSE(h.Flush());
  EXPECT_TRUE(h.Find("mem"));
}

TEST(SqlitePlayHistory, DefaultFileIsInTheDataFolder) {
  EXPECT_EQ(SqlitePlayHistory::DefaultFile("/d"), fs::path("/d/history.sqlite"));
  ::setenv("XDG_DATA_HOME", "/x", 1);
  EXPECT_EQ(SqlitePlayHistory::DefaultFile(), fs::path("/x/brevantix/history.sqlite"));
}
