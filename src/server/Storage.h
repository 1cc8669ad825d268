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

#include "server/RateLimit.h"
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
  enum class Kind { Stored, Duplicate, UnknownUser, OverQuota } kind = Kind::UnknownUser;
  CloudSportData record;  // as stored (for a duplicate: the first upload)
  std::int64_t retryAfterMs = 0;  // OverQuota: until the fullest quota window has room
};

// One stored record as an engine hands it out; the texts are valid until the visitor returns.
using SportRecordView = wire::SportRecord<std::string_view>;

struct VisitedRecords {
  std::size_t count = 0;
  bool cut = false;  // the range holds more than the limit: the oldest were left out
};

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

  // Counts one event under key at nowMs unless a limit is used up (count events within its
  // window already); atomic, and shared by every server instance on the same database. Refused
  // events are not counted, so a flood does not extend its own hold. Events older than the
  // longest window are forgotten.
  struct AttemptTaken {
    bool taken = false;
    std::int64_t retryAfterMs = 0;  // when refused: until the fullest limit has room again
  };
  virtual AttemptTaken TakeAttempt(const std::string& key, std::int64_t nowMs,
                                   const std::vector<RateLimit>& limits) = 0;
  // Forgets one event counted under key at atMs: an attempt reserved before a costly check that
  // then succeeded.
  virtual void ReleaseAttempt(const std::string& key, std::int64_t atMs) = 0;
  // Forgets every event counted under key.
  virtual void ClearAttempts(const std::string& key) = 0;
  // Events counted under key within the last windowMs, and the time of the oldest of them.
  struct AttemptWindow {
    int count = 0;
    std::int64_t oldestMs = 0;
  };
  virtual AttemptWindow CountAttempts(const std::string& key, std::int64_t nowMs, std::int64_t windowMs) = 0;
  // Forgets every counted event at or before beforeMs, whatever its key.
  virtual void PruneAttempts(std::int64_t beforeMs) = 0;
  // True when other server processes may use the same database at once (so every counter
  // that limits clients must live in it).
  virtual bool SharedByInstances() const { return false; }

  // Adds a code beside the account's earlier ones, so one already mailed stays valid should this
  // one fail to go out; drops expired codes. Returns the new code's row id.
  virtual std::int64_t StoreResetCode(const ResetCode& code) = 0;
  // Drops the account's other codes: the code id has been sent.
  virtual void KeepOnlyResetCode(const std::string& accountId, std::int64_t id) = 0;
  virtual void DeleteResetCode(std::int64_t id) = 0;
  // Atomically: tries the account's live codes (unexpired, fewer than maxTries wrong tries),
  // newest first; when matches() accepts one, deletes all of them and sets the new password
  // hash, else counts a try on each.
  virtual ResetResult UseResetCode(const std::string& accountId, std::int64_t nowMs, int maxTries,
                                   const std::function<bool(const ResetCode&)>& matches,
                                   const std::string& newPasswordHash) = 0;

  // Device tokens of clients that logged in, kept as hashes: their log-ins are limited apart
  // from strangers'. An account keeps its newest keep tokens; they go with the account.
  virtual void AddDeviceToken(const std::string& accountId, const std::string& tokenHash, std::int64_t nowMs,
                              int keep) = 0;
  // The account a token hash belongs to, if any.
  virtual std::optional<std::string> DeviceTokenAccount(const std::string& tokenHash) = 0;

  // record carries the server's _id and createTime. With a non-empty clientId a second upload
  // of the same userid and clientId stores nothing and returns the first. quota limits the
  // account's records by createTime (as many within each window); checked and stored atomically,
  // also across instances. A repeated upload is answered as a duplicate even over quota.
  virtual AddResult AddSportRecord(const CloudSportData& record, const std::string& clientId,
                                   const std::vector<RateLimit>& quota) = 0;
  // The newest query.limit records with createTime within [startMs, endMs], handed to visit one at
  // a time without copies, oldest first (ties in upload order); says how many, and whether older
  // ones in the range were left out.
  virtual VisitedRecords VisitSportRecords(const RecordQuery& query,
                                        const std::function<void(const SportRecordView&)>& visit) = 0;
  // The same rows, copied.
  std::vector<CloudSportData> QuerySportRecords(const RecordQuery& query);
};

}  // namespace server
