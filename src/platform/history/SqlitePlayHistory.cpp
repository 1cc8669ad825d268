#include "platform/history/SqlitePlayHistory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/history/SeriesPacking.h"

namespace fs = std::filesystem;
using history::Play;

namespace platform {
namespace {

class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool Ok() const { return ok_; }
  sqlite3_stmt* operator*() const { return s_; }
  void Text(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void Blob(int i, const std::string& v) { sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  std::string ColText(int i) const {
    const auto* t = sqlite3_column_text(s_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, i))) : "";
  }
  std::string ColBlob(int i) const {
    const auto* b = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return b ? std::string(b, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : "";
  }
  int64_t ColInt(int i) const { return sqlite3_column_int64(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

bool Exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return rc == SQLITE_OK;
}

int UserVersion(sqlite3* db) {
  Stmt s(db, "PRAGMA user_version");
  return s.Ok() && sqlite3_step(*s) == SQLITE_ROW ? static_cast<int>(s.ColInt(0)) : -1;
}

// The first schema: the summary members and the seconds.
constexpr const char* kSchema1 =
    "CREATE TABLE IF NOT EXISTS plays(clientId TEXT PRIMARY KEY NOT NULL, userid TEXT NOT NULL, "
    "sportType TEXT NOT NULL, gameType TEXT NOT NULL, gameData INTEGER NOT NULL, sportData INTEGER NOT NULL, "
    "sportTime INTEGER NOT NULL, startMs INTEGER NOT NULL, utcOffset INTEGER NOT NULL, series BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS plays_start ON plays(startMs);"
    "PRAGMA user_version = 1;";

// Version 2: runs as laps, plays closed mid-way, and the heart-rate summary (filled in from the seconds).
bool MigrateTo2(sqlite3* db, std::string& error) {
  if (!Exec(db,
            "ALTER TABLE plays ADD COLUMN laps BLOB NOT NULL DEFAULT x'';"
            "ALTER TABLE plays ADD COLUMN closedEarly INTEGER NOT NULL DEFAULT 0;"
            "ALTER TABLE plays ADD COLUMN avgHeartRate INTEGER NOT NULL DEFAULT -1;"
            "ALTER TABLE plays ADD COLUMN maxHeartRate INTEGER NOT NULL DEFAULT -1;",
            &error))
    return false;
  std::vector<std::pair<std::string, Play>> rows;
  {
    Stmt s(db, "SELECT clientId, series FROM plays");
    if (!s.Ok()) return error = sqlite3_errmsg(db), false;
    while (sqlite3_step(*s) == SQLITE_ROW) {
      Play p;
      if (!history::UnpackSeries(s.ColBlob(1), p.series)) continue;
      p.Summarise();
      if (p.avgHeartRate != history::kNone) rows.emplace_back(s.ColText(0), std::move(p));
    }
  }
  Stmt u(db, "UPDATE plays SET avgHeartRate = ?1, maxHeartRate = ?2 WHERE clientId = ?3");
  if (!u.Ok()) return error = sqlite3_errmsg(db), false;
  for (const auto& [id, p] : rows) {
    u.Int(1, p.avgHeartRate), u.Int(2, p.maxHeartRate), u.Text(3, id);
    if (sqlite3_step(*u) != SQLITE_DONE) return error = sqlite3_errmsg(db), false;
    sqlite3_reset(*u);
  }
  return Exec(db, "PRAGMA user_version = 2;", &error);
}

using Migration = bool (*)(sqlite3*, std::string&);
// kMigrations[i] takes a file from version i + 1 to i + 2.
constexpr Migration kMigrations[] = {MigrateTo2};
static_assert(std::size(kMigrations) + 1 == SqlitePlayHistory::kSchemaVersion);

void Merge(std::vector<Play>& into, std::vector<Play> pending, int64_t fromMs, int64_t toMs, bool withSeries) {
  for (auto& p : pending) {
    if (p.startMs < fromMs || p.startMs > toMs) continue;
    if (!withSeries) p.series.clear();
    auto it = std::find_if(into.begin(), into.end(), [&](const Play& q) { return q.clientId == p.clientId; });
    if (it != into.end()) *it = std::move(p);
    else into.push_back(std::move(p));
  }
  std::stable_sort(into.begin(), into.end(), [](const Play& a, const Play& b) { return a.startMs < b.startMs; });
}

}  // namespace

fs::path SqlitePlayHistory::DefaultFile(const std::string& dataDir) {
  if (!dataDir.empty()) return fs::path(dataDir) / "history.sqlite";
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "brevantix/history.sqlite";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/brevantix/history.sqlite";
  return fs::current_path() / "brevantix-history.sqlite";
}

SqlitePlayHistory::SqlitePlayHistory(fs::path file) : file_(std::move(file)) {
  if (!Open()) {
    sqlite3_close(writer_), sqlite3_close(reader_);
    writer_ = reader_ = nullptr;
    return;
  }
  writerThread_ = std::thread([this] { WriterLoop(); });
}

SqlitePlayHistory::~SqlitePlayHistory() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (writerThread_.joinable()) writerThread_.join();
  sqlite3_close(reader_);
  sqlite3_close(writer_);
}

bool SqlitePlayHistory::Open() {
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file_.c_str(), &writer_, flags, nullptr) != SQLITE_OK) {
    error_ = writer_ ? sqlite3_errmsg(writer_) : "cannot open";
    return false;
  }
  sqlite3_busy_timeout(writer_, 2000);
  if (!Exec(writer_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", &error_)) return false;
  if (!Migrate()) return false;
  if (sqlite3_open_v2(file_.c_str(), &reader_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    error_ = reader_ ? sqlite3_errmsg(reader_) : "cannot open for reading";
    return false;
  }
  sqlite3_busy_timeout(reader_, 2000);
  return true;
}

bool SqlitePlayHistory::Migrate() {
  version_ = UserVersion(writer_);
  if (version_ < 0) return error_ = sqlite3_errmsg(writer_), false;
  if (version_ > kSchemaVersion) {
    readOnly_ = true;  // written by a newer build: keep its data as it is
    return true;
  }
  if (version_ == 0) {
    if (!Exec(writer_, "BEGIN IMMEDIATE", &error_)) return false;
    if (!Exec(writer_, kSchema1, &error_)) return Exec(writer_, "ROLLBACK"), false;
    if (!Exec(writer_, "COMMIT", &error_)) return false;
    version_ = 1;
  }
  while (version_ < kSchemaVersion) {
    if (!Exec(writer_, "BEGIN IMMEDIATE", &error_)) return false;
    if (!kMigrations[version_ - 1](writer_, error_)) {
      Exec(writer_, "ROLLBACK");
      error_ = "migration to version " + std::to_string(version_ + 1) + ": " + error_;
      return false;
    }
    if (!Exec(writer_, "COMMIT", &error_)) return false;
    ++version_;
  }
  return true;
}

void SqlitePlayHistory::Add(Play play) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(play));
    kick_ = true;
  }
  wake_.notify_one();
}

bool SqlitePlayHistory::Flush() {
  std::unique_lock lock(mutex_);
  if (!writer_ || readOnly_) return queue_.empty();
  const uint64_t before = attempts_;
  kick_ = true;
  wake_.notify_one();
  idle_.wait(lock, [&] { return !busy_ && (queue_.empty() || attempts_ > before); });
  return queue_.empty() && !failed_;
}

void SqlitePlayHistory::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || kick_; });
    kick_ = false;
    if (queue_.empty()) {
      idle_.notify_all();
      if (stop_) return;
      continue;
    }
    writing_ = std::move(queue_);
    queue_.clear();
    busy_ = true;
    lock.unlock();
    const bool ok = !readOnly_ && Write(writing_);
    lock.lock();
    busy_ = false;
    ++attempts_;
    failed_ = !ok;
    if (!ok) {
      // Back in front of anything added meanwhile, so a later copy of a play still wins.
      queue_.insert(queue_.begin(), std::make_move_iterator(writing_.begin()), std::make_move_iterator(writing_.end()));
    }
    writing_.clear();
    idle_.notify_all();
    if (stop_) {
      if (!ok) return;
      kick_ = true;  // what came in during the last write still goes out
    }
  }
}

bool SqlitePlayHistory::Write(const std::vector<Play>& plays) {
  if (!Exec(writer_, "BEGIN IMMEDIATE", &error_)) return false;
  Stmt s(writer_,
         "INSERT OR REPLACE INTO plays(clientId, userid, sportType, gameType, gameData, sportData, sportTime, startMs, "
         "utcOffset, series, laps, closedEarly, avgHeartRate, maxHeartRate) "
         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  if (!s.Ok()) {
    error_ = sqlite3_errmsg(writer_);
    Exec(writer_, "ROLLBACK");
    return false;
  }
  for (const Play& p : plays) {
    s.Text(1, p.clientId), s.Text(2, p.userid), s.Text(3, p.sportType), s.Text(4, p.gameType);
    s.Int(5, p.gameData), s.Int(6, p.sportData), s.Int(7, p.sportTime), s.Int(8, p.startMs);
    s.Int(9, p.utcOffsetSeconds), s.Blob(10, history::PackSeries(p.series)), s.Blob(11, history::PackLaps(p.laps));
    s.Int(12, p.closedEarly ? 1 : 0), s.Int(13, p.avgHeartRate), s.Int(14, p.maxHeartRate);
    if (sqlite3_step(*s) != SQLITE_DONE) {
      error_ = sqlite3_errmsg(writer_);
      Exec(writer_, "ROLLBACK");
      return false;
    }
    sqlite3_reset(*s);
  }
  return Exec(writer_, "COMMIT", &error_) || (Exec(writer_, "ROLLBACK"), false);
}

std::vector<Play> SqlitePlayHistory::PendingCopy() {
  std::lock_guard lock(mutex_);
  std::vector<Play> out = writing_;
  out.insert(out.end(), queue_.begin(), queue_.end());
  return out;
}

std::vector<Play> SqlitePlayHistory::Query(int64_t fromMs, int64_t toMs, bool withSeries) {
  std::vector<Play> out;
  if (reader_) {
    std::lock_guard lock(readMutex_);
    const std::string sql = std::string("SELECT clientId, userid, sportType, gameType, gameData, sportData, sportTime, "
                                        "startMs, utcOffset, laps, closedEarly, avgHeartRate, maxHeartRate") +
                            (withSeries ? ", series" : "") +
                            " FROM plays WHERE startMs >= ?1 AND startMs <= ?2 ORDER BY startMs";
    Stmt s(reader_, sql.c_str());
    if (s.Ok()) {
      s.Int(1, fromMs), s.Int(2, toMs);
      while (sqlite3_step(*s) == SQLITE_ROW) {
        Play p;
        p.clientId = s.ColText(0), p.userid = s.ColText(1), p.sportType = s.ColText(2), p.gameType = s.ColText(3);
        p.gameData = static_cast<int32_t>(s.ColInt(4)), p.sportData = static_cast<int32_t>(s.ColInt(5));
        p.sportTime = static_cast<int32_t>(s.ColInt(6)), p.startMs = s.ColInt(7);
        p.utcOffsetSeconds = static_cast<int32_t>(s.ColInt(8));
        history::UnpackLaps(s.ColBlob(9), p.laps);
        p.closedEarly = s.ColInt(10) != 0;
        p.avgHeartRate = static_cast<int32_t>(s.ColInt(11)), p.maxHeartRate = static_cast<int32_t>(s.ColInt(12));
        if (withSeries) history::UnpackSeries(s.ColBlob(13), p.series);
        out.push_back(std::move(p));
      }
    }
  }
  Merge(out, PendingCopy(), fromMs, toMs, withSeries);
  return out;
}

std::vector<Play> SqlitePlayHistory::Between(int64_t fromMs, int64_t toMs) { return Query(fromMs, toMs, true); }
std::vector<Play> SqlitePlayHistory::SummariesBetween(int64_t fromMs, int64_t toMs) {
  return Query(fromMs, toMs, false);
}

std::optional<Play> SqlitePlayHistory::Find(const std::string& clientId) {
  // Plays are few enough per user that a scan of the pending ones and one indexed read suffice.
  for (auto& p : PendingCopy())
    if (p.clientId == clientId) return p;
  if (!reader_) return std::nullopt;
  int64_t start = 0;
  {
    std::lock_guard lock(readMutex_);
    Stmt s(reader_, "SELECT startMs FROM plays WHERE clientId = ?1");
    if (!s.Ok()) return std::nullopt;
    s.Text(1, clientId);
    if (sqlite3_step(*s) != SQLITE_ROW) return std::nullopt;
    start = s.ColInt(0);
  }
  for (auto& p : Query(start, start, true))
    if (p.clientId == clientId) return p;
  return std::nullopt;
}

}  // namespace platform
