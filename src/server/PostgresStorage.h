#pragma once
// Storage in PostgreSQL (libpqxx), for several server instances sharing one database. A pool of
// connections, each with every statement prepared; a broken connection is replaced on next use.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace server {

class PostgresStorage final : public Storage {
 public:
  explicit PostgresStorage(std::string url, int connections = 8);
  ~PostgresStorage() override;

  std::string EngineName() const override { return "postgresql"; }
  int SchemaVersion() override;
  // Asks the server whether this user may write every table now (privileges, read-only
  // transactions, a standby).
  StorageHealth Health() override;
  static int LatestSchemaVersion();

  bool CreateAccount(const Account& account) override;
  std::optional<Account> FindAccountByName(const std::string& userName) override;
  bool AccountExists(const std::string& accountId) override;
  bool DeleteAccount(const std::string& accountId) override;
  bool SetEmail(const std::string& userName, const std::string& email) override;
  bool SetPasswordHash(const std::string& accountId, const std::string& hash) override;
  AttemptTaken TakeAttempt(const std::string& key, std::int64_t nowMs, const std::vector<RateLimit>& limits) override;
  void ReleaseAttempt(const std::string& key, std::int64_t atMs) override;
  void ClearAttempts(const std::string& key) override;
  bool SharedByInstances() const override { return true; }
  AttemptWindow CountAttempts(const std::string& key, std::int64_t nowMs, std::int64_t windowMs) override;
  void PruneAttempts(std::int64_t beforeMs) override;
  std::int64_t StoreResetCode(const ResetCode& code) override;
  void KeepOnlyResetCode(const std::string& accountId, std::int64_t id) override;
  void DeleteResetCode(std::int64_t id) override;
  ResetResult UseResetCode(const std::string& accountId, std::int64_t nowMs, int maxTries,
                           const std::function<bool(const ResetCode&)>& matches,
                           const std::string& newPasswordHash) override;
  void AddDeviceToken(const std::string& accountId, const std::string& tokenHash, std::int64_t nowMs,
                      int keep) override;
  std::optional<std::string> DeviceTokenAccount(const std::string& tokenHash) override;
  AddResult AddSportRecord(const CloudSportData& record, const std::string& clientId,
                           const std::vector<RateLimit>& quota) override;
  VisitedRecords VisitSportRecords(const RecordQuery& query,
                                const std::function<void(const SportRecordView&)>& visit) override;

 private:
  // Both are defined in the source file, which keeps pqxx types out of this header.
  class Lease;
  struct Connection;
  std::unique_ptr<Connection> Connect();
  void Migrate(Connection& conn);
  template <class Fn>
  auto WithConnection(Fn&& fn);

  std::string url_;
  // Guards outstanding_ and idle_; it is not held while a query runs.
  std::mutex mutex_;
  // Signalled once for each lease given back, whether its connection was kept or dropped.
  std::condition_variable freed_;
  int capacity_ = 0;
  // Leases in use, including those still connecting. Together with the size of idle_ it must not
  // exceed capacity_.
  int outstanding_ = 0;
  // Open connections nobody is using; the one returned last is handed out first.
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server
