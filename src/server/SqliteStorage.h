#pragma once
// Storage in one SQLite file in WAL mode: one writer connection (writes are serialised in the
// process, so SQLite's busy back-off never adds latency), a pool of reader connections, and a
// background thread that checkpoints the WAL. Commits are synced before they are answered;
// concurrent uploads are committed together in one transaction. A file found damaged at open is
// refused; one that turns out damaged later, or is read-only, keeps serving reads and refuses
// every write.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Storage.h"

namespace server {

class SqliteConnection;

// What the connections of one storage report: damage SQLite saw, and any error at all (after
// which the storage checks the file soon).
struct SqliteHealth {
  std::atomic<bool> damaged{false};
  std::atomic<bool> errorSeen{false};
};

class SqliteStorage final : public Storage {
 public:
  static constexpr int kDefaultBusyTimeoutMs = 5000;
  explicit SqliteStorage(const std::string& path, int readers = 4, int busyTimeoutMs = kDefaultBusyTimeoutMs);
  ~SqliteStorage() override;

  // How often the file is checked for damage while serving (and soon after any SQLite error).
  static constexpr int kIntegrityCheckSeconds = 300;

  std::string EngineName() const override { return "sqlite"; }
  // Runs PRAGMA quick_check on a fresh connection now: "ok", or the problem, after which every
  // write is refused and Health() says "damaged".
  std::string CheckIntegrity();
  int SchemaVersion() override;
  // Read-only or damaged: the one state that both refuses writes here and turns /readyz away.
  StorageHealth Health() override;
  // The newest schema version this build knows.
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
  class ReaderLease;
  struct PendingAdd;
  void Migrate();
  void CheckWritable();
  void CheckpointLoop();
  void AddBatch(const std::vector<PendingAdd*>& batch);
  AddResult AddOne(const CloudSportData& record, const std::string& clientId, const std::vector<RateLimit>& quota);
  std::optional<CloudSportData> FindByClientId(const std::string& userId, const std::string& clientId);

  std::string path_;
  int busyTimeoutMs_;
  bool readOnly_ = false;
  SqliteHealth health_;
  std::mutex writeMutex_;
  std::unique_ptr<SqliteConnection> writer_;
  std::mutex readMutex_;
  std::condition_variable readerFree_;
  std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
  std::mutex addMutex_;
  std::condition_variable addDone_;
  std::vector<PendingAdd*> addQueue_;
  bool addLeader_ = false;
  std::mutex stopMutex_;
  std::condition_variable stopRequested_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace server
