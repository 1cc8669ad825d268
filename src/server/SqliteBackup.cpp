#include "server/SqliteBackup.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "server/SqliteStorage.h"

namespace server {

namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db Open(const std::string& path, int flags, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory");
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, SqliteStorage::kDefaultBusyTimeoutMs);
  return db;
}

// The first row of a one-column query as text; the error text when it fails.
std::string First(sqlite3* db, const char* sql, bool& ok) {
  sqlite3_stmt* stmt = nullptr;
  ok = false;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
  std::string out;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out = p ? p : "";
    ok = true;
  } else if (rc == SQLITE_DONE) {
    ok = true;
  } else {
    out = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  return out;
}

// Copies every page of from into to in one step (one read transaction on from).
bool CopyAll(sqlite3* from, sqlite3* to, long long& pages, std::string& error) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    error = sqlite3_errmsg(to);
    return false;
  }
  int rc = SQLITE_OK;
  // A writer of the source commits between tries only while the copy waits on a lock.
  for (int tries = 0; tries < 100; ++tries) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(50);
  }
  pages = sqlite3_backup_pagecount(backup);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errstr(rc);
    return false;
  }
  const int finish = sqlite3_errcode(to);
  if (finish != SQLITE_OK) {
    error = sqlite3_errmsg(to);
    return false;
  }
  return true;
}

}  // namespace

BackupResult BackupSqlite(const std::string& source, const std::string& target) {
  BackupResult r;
  std::error_code ec;
  if (!std::filesystem::exists(source, ec)) {
    r.message = source + " does not exist";
    return r;
  }
  if (std::filesystem::equivalent(source, target, ec)) {
    r.message = "the backup cannot be the database itself";
    return r;
  }
  std::string error;
  // Read-write (not read-only) so a WAL file left by a stopped server is read as well.
  Db from = Open(source, SQLITE_OPEN_READWRITE, error);
  if (!from) {
    r.message = error;
    return r;
  }
  const std::string temp = target + ".part";
  std::filesystem::remove(temp, ec);
  {
    Db to = Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to || !CopyAll(from.get(), to.get(), r.pages, error)) {
      std::filesystem::remove(temp, ec);
      r.message = "backup of " + source + " failed: " + error;
      return r;
    }
    bool ok = false;
    const std::string verdict = First(to.get(), "PRAGMA quick_check(1)", ok);
    // The copy is a database of its own: no WAL beside it.
    First(to.get(), "PRAGMA journal_mode = DELETE", ok);
    if (verdict != "ok") {
      to.reset();
      std::filesystem::remove(temp, ec);
      r.message = "the copy of " + source + " does not check out (" + verdict + "); nothing was written";
      return r;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    r.message = "cannot write " + target + ": " + ec.message();
    return r;
  }
  r.ok = true;
  r.message = "backed up " + source + " to " + target + " (" + std::to_string(r.pages) + " pages)";
  return r;
}

BackupResult RestoreSqlite(const std::string& backup, const std::string& target) {
  BackupResult r;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(backup, ec)) {
    r.message = backup + " is not a file";
    return r;
  }
  std::string error;
  Db from = Open(backup, SQLITE_OPEN_READONLY, error);
  if (!from) {
    r.message = error;
    return r;
  }
  bool ok = false;
  const std::string verdict = First(from.get(), "PRAGMA integrity_check(1)", ok);
  if (!ok || verdict != "ok") {
    r.message = backup + " fails its integrity check (" + verdict + "); nothing was restored";
    return r;
  }
  const std::string version = First(from.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", ok);
  if (!ok) {
    r.message = backup + " is not a brevantix-cloud database (" + version + "); nothing was restored";
    return r;
  }
  if (std::stoi(version.empty() ? "0" : version) > SqliteStorage::LatestSchemaVersion()) {
    r.message = backup + " has schema version " + version + ", newer than this server's " +
                std::to_string(SqliteStorage::LatestSchemaVersion()) + "; nothing was restored";
    return r;
  }
  // A target SQLite cannot even read is moved aside, with its WAL, rather than copied into.
  if (std::filesystem::exists(target, ec)) {
    Db probe = Open(target, SQLITE_OPEN_READWRITE, error);
    const std::string check = probe ? First(probe.get(), "PRAGMA quick_check(1)", ok) : error;
    if (!probe || !ok) {
      probe.reset();
      for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::rename(target + suffix, target + ".replaced" + suffix, ec);
        ec.clear();
      }
    }
  }
  Db to = Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
  if (!to || !CopyAll(from.get(), to.get(), r.pages, error)) {
    r.message = "restore into " + target + " failed: " + error;
    return r;
  }
  r.ok = true;
  r.message = "restored " + target + " from " + backup + " (schema version " + version + ", " +
              std::to_string(r.pages) + " pages)";
  return r;
}

}  // namespace server
