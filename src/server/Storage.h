#pragma once
// Persistent state of the backend behind one interface, with an SQLite and a PostgreSQL engine.
// Every call is safe from several server threads; engines use prepared statements only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wire/CloudRecords.h"

namespace server {

// A database that cannot be reached or used; the request fails with a server error.
class StorageError : public std::runtime_error {
 public:
  explicit StorageError(const std::string& what, std::string cause = "unavailable")
      : std::runtime_error(what), cause_(std::move(cause)) {}
  // A StorageHealth cause word, or "disk_full".
  const std::string& Cause() const { return cause_; }

 private:
  std::string cause_;
};

// Whether writes can be acknowledged now. The engines refuse writes while they cannot be, and
// /readyz answers from it, so a load balancer sends uploads elsewhere.
struct StorageHealth {
  bool writable = true;
  // When not: "read_only" (file, disk or server), "damaged", "no_write_right" (the database
  // user lost a privilege) or "unavailable" (cannot be reached).
  std::string cause;
  std::string detail;  // for the log; never a password
};

struct Account {
  std::string id;
  std::string userName;
  std::string passwordHash;
  std::string email;  // empty: none bound
  std::int64_t createdMs = 0;
};

struct ResetCode {
  std::string accountId;
  std::string codeHash;  // hex of a keyed hash of the code
  std::string salt;      // hex
  std::int64_t createdMs = 0;
  std::int64_t expiresMs = 0;
  int tries = 0;
};

enum class ResetResult { Done, Wrong, NoActiveCode };

struct AddResult {
  enum class Kind { Stored, Duplicate, UnknownUser } kind = Kind::UnknownUser;
  CloudSportData record;  // as stored (for a duplicate: the first upload)
};

// One stored record as an engine hands it out; the texts are valid until the visitor returns.
using SportRecordView = wire::SportRecord<std::string_view>;

struct RecordQuery {
  std::string userId;
  std::string sportType;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::size_t limit = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is an SQLite file
  // path (an optional "sqlite:" prefix is dropped). Applies pending schema migrations.
  static std::unique_ptr<Storage> Open(const std::string& db, int connections = 8);

  virtual std::string EngineName() const = 0;
  virtual int SchemaVersion() = 0;
  // May ask the database (one small query, no row written); safe to call often.
  virtual StorageHealth Health() = 0;

  // False when the user name is taken (names compare case-sensitively).
  virtual bool CreateAccount(const Account& account) = 0;
  virtual std::optional<Account> FindAccountByName(const std::string& userName) = 0;
  virtual bool AccountExists(const std::string& accountId) = 0;
  // Removes the account with all its records and reset codes; false when it was not there.
  virtual bool DeleteAccount(const std::string& accountId) = 0;
  virtual bool SetEmail(const std::string& userName, const std::string& email) = 0;
  virtual bool SetPasswordHash(const std::string& accountId, const std::string& hash) = 0;

  // Counts one event under key when fewer than limit were counted in the last windowMs;
  // shared by every server instance on the same database.
  virtual bool TakeAttempt(const std::string& key, std::int64_t nowMs, std::int64_t windowMs,
                           int limit) = 0;

  // Events counted under key within the last windowMs, and the time of the oldest of them.
  struct AttemptWindow {
    int count = 0;
    std::int64_t oldestMs = 0;
  };
  virtual AttemptWindow CountAttempts(const std::string& key, std::int64_t nowMs, std::int64_t windowMs) = 0;
  // Counts one event under key unconditionally, and forgets its events older than keepMs.
  virtual void AddAttempt(const std::string& key, std::int64_t nowMs, std::int64_t keepMs) = 0;
  // Forgets every counted event at or before beforeMs, whatever its key.
  virtual void PruneAttempts(std::int64_t beforeMs) = 0;
  // True when other server processes may use the same database at once (so every counter
  // that limits clients must live in it).
  virtual bool SharedByInstances() const { return false; }

  // Replaces every earlier code of the account; returns the new code's row id.
  virtual std::int64_t StoreResetCode(const ResetCode& code) = 0;
  virtual void DeleteResetCode(std::int64_t id) = 0;
  // Atomically: takes the account's live code (unexpired, fewer than maxTries wrong tries);
  // when matches() accepts it, deletes it and sets the new password hash, else counts a try.
  virtual ResetResult UseResetCode(const std::string& accountId, std::int64_t nowMs, int maxTries,
                                   const std::function<bool(const ResetCode&)>& matches,
                                   const std::string& newPasswordHash) = 0;

  // record carries the server's _id and createTime. With a non-empty clientId a second upload
  // of the same userid and clientId stores nothing and returns the first.
  virtual AddResult AddSportRecord(const CloudSportData& record, const std::string& clientId) = 0;
  // Oldest first (ties in upload order), createTime within [startMs, endMs], handed to visit one at a
  // time without copies; returns how many there were.
  virtual std::size_t VisitSportRecords(const RecordQuery& query,
                                        const std::function<void(const SportRecordView&)>& visit) = 0;
  // The same rows, copied.
  std::vector<CloudSportData> QuerySportRecords(const RecordQuery& query);
};

}  // namespace server
