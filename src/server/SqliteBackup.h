#pragma once
// Online copies of an SQLite database: a backup of a live file while the server goes on writing,
// and a restore that checks the copy before it replaces anything.
#include <string>

namespace server {

struct BackupResult {
  bool ok = false;
  std::string message;  // what was done, or why not
  long long pages = 0;
};

// Copies the database at source into target (a new file, or one that is replaced) with SQLite's
// online backup API, in one read transaction: a consistent state, and writers are not held up in
// WAL mode. The copy is checked (quick_check) before it is reported done.
BackupResult BackupSqlite(const std::string& source, const std::string& target);

// Checks backup with PRAGMA integrity_check and its schema version against this build, then copies
// it over the database at target through the backup API (so its WAL and every connection's view
// stay consistent). A target that is not a readable database is moved aside to TARGET.replaced
// first. Nothing is touched when the check fails.
BackupResult RestoreSqlite(const std::string& backup, const std::string& target);

}  // namespace server
