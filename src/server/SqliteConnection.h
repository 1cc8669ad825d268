#pragma once
// A SQLite connection with its statement cache, as SqliteStorage uses it.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/SqliteStorage.h"

namespace server {

// The StorageError cause of a failed call.
inline const char* CauseOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "damaged";
    case SQLITE_READONLY: return "read_only";
    case SQLITE_FULL: return "disk_full";
    default: return "unavailable";
  }
}

// The file is damaged (or is no database at all).
inline bool IsCorruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One connection with its cache of prepared statements; used by one thread at a time.
class SqliteConnection {
 public:
  class Stmt {
   public:
    Stmt(SqliteConnection& conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}
    ~Stmt() {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int index, const std::string& text) {
      Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT));
      return *this;
    }
    Stmt& Bind(int index, std::int64_t value) {
      Check(sqlite3_bind_int64(stmt_, index, value));
      return *this;
    }
    Stmt& BindNull(int index) {
      Check(sqlite3_bind_null(stmt_, index));
      return *this;
    }
    // True while a row is available.
    bool Step() {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      conn_.Fail("step");
    }
    void Run() {
      while (Step()) {
      }
    }
    std::string Text(int col) const {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
      return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string_view View(int col) const {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
      return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
    }

   private:
    void Check(int rc) {
      if (rc != SQLITE_OK) conn_.Fail("bind");
    }
    SqliteConnection& conn_;
    sqlite3_stmt* stmt_;
  };

  SqliteConnection(const std::string& path, bool readOnly, int busyTimeoutMs, SqliteHealth& health)
      : path_(path), health_(health) {
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StorageError("sqlite: cannot open " + path + ": " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process holding the write lock (a second instance, a backup, the sqlite3 shell):
    // wait this long, then the request answers its fail word instead of hanging.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    try {
      Exec("PRAGMA foreign_keys = ON");
      // FULL syncs the WAL at every commit: an answered write survives a crash or power loss.
      // Uploads that arrive together share one commit, so this costs one sync per batch.
      Exec("PRAGMA synchronous = FULL");
      if (!readOnly && !FileReadOnly()) {
        Exec("PRAGMA journal_mode = WAL");
        // The background checkpointer keeps the WAL short; this is only the fallback should it
        // fall behind.
        Exec("PRAGMA wal_autocheckpoint = 10000");
      }
    } catch (...) {
      // No destructor runs for a half-built connection (a file that is no database fails here).
      sqlite3_close(db_);
      throw;
    }
  }
  ~SqliteConnection() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // For fixed statements without parameters only (pragmas, schema, transaction control).
  void Exec(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      const std::string msg = err ? err : sqlite3_errstr(rc);
      sqlite3_free(err);
      health_.errorSeen = true;
      if (IsCorruption(rc)) health_.damaged = true;
      throw StorageError("sqlite: " + path_ + ": " + msg, CauseOf(rc));
    }
  }

  [[noreturn]] void Fail(const std::string& what) {
    const int rc = sqlite3_extended_errcode(db_);
    health_.errorSeen = true;
    if (IsCorruption(rc)) health_.damaged = true;
    throw StorageError("sqlite: " + path_ + ": " + what + ": " + sqlite3_errmsg(db_), CauseOf(rc));
  }

  // The file (or its folder, or the medium) does not let this process write.
  bool FileReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

  // "ok", or the first problem PRAGMA quick_check finds.
  std::string QuickCheck() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &stmt, nullptr) != SQLITE_OK)
      return sqlite3_errmsg(db_);
    std::string verdict;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      verdict = p ? p : "";
    } else {
      verdict = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(stmt);
    return verdict;
  }

  // sql must be a string literal: the cache is keyed by its address.
  Stmt Prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail("prepare");
      it = cache_.emplace(sql, stmt).first;
    }
    return Stmt(*this, it->second);
  }

  int Changes() const { return sqlite3_changes(db_); }
  // Copies committed WAL frames into the database file without blocking readers or writers;
  // true when frames remain in the WAL.
  bool CheckpointPassive() {
    int logFrames = 0, done = 0;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
    return logFrames > 0;
  }

  // For writes whose loss in a power cut costs nothing worth a sync (counted attempts, device
  // tokens): their commits skip the WAL sync; the next synced commit makes them durable too. The
  // file stays consistent either way.
  class UnsyncedCommits {
   public:
    explicit UnsyncedCommits(SqliteConnection& conn) : conn_(conn) { conn_.Exec("PRAGMA synchronous = NORMAL"); }
    ~UnsyncedCommits() { sqlite3_exec(conn_.db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr); }
    UnsyncedCommits(const UnsyncedCommits&) = delete;
    UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

   private:
    SqliteConnection& conn_;
  };

  // BEGIN IMMEDIATE takes the write lock up front, so a transaction that reads first cannot
  // fail later on a lock upgrade.
  class Transaction {
   public:
    explicit Transaction(SqliteConnection& conn) : conn_(conn) { conn_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
      if (!done_) sqlite3_exec(conn_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
      conn_.Exec("COMMIT");
      done_ = true;
    }

   private:
    SqliteConnection& conn_;
    bool done_ = false;
  };

 private:
  std::string path_;
  SqliteHealth& health_;
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

}  // namespace server
