#include "server/SqliteStorage.h"

#include <chrono>
#include <exception>
#include <utility>

#include "server/SqliteConnection.h"

namespace server {

namespace {

// Versions must rise from entry to entry: LatestSchemaVersion takes the last one, and Migrate
// applies those above the stored version in array order. One sql text may hold several statements,
// since Exec runs them all.
struct Migration {
  int version;
  const char* sql;
};

// Append only: a released step is never edited, a change is a new step.
constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE accounts ("
     "  id TEXT PRIMARY KEY,"
     "  user_name TEXT NOT NULL UNIQUE,"
     "  password_hash TEXT NOT NULL,"
     "  email TEXT NOT NULL DEFAULT '',"
     "  created_ms INTEGER NOT NULL);"
     "CREATE TABLE sport_records ("
     "  seq INTEGER PRIMARY KEY,"
     "  id TEXT NOT NULL,"
     "  user_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  sport_type TEXT NOT NULL,"
     "  game_type TEXT NOT NULL,"
     "  game_data INTEGER NOT NULL,"
     "  sport_data INTEGER NOT NULL,"
     "  sport_time INTEGER NOT NULL,"
     "  create_time INTEGER NOT NULL,"
     "  client_id TEXT,"
     "  UNIQUE (user_id, client_id));"
     "CREATE INDEX sport_records_by_user ON sport_records(user_id, sport_type, create_time, seq);"
     "CREATE TABLE reset_codes ("
     "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
     "  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  code_hash TEXT NOT NULL,"
     "  salt TEXT NOT NULL,"
     "  created_ms INTEGER NOT NULL,"
     "  expires_ms INTEGER NOT NULL,"
     "  tries INTEGER NOT NULL DEFAULT 0);"
     "CREATE INDEX reset_codes_by_account ON reset_codes(account_id);"
     "CREATE TABLE attempts ("
     "  key TEXT NOT NULL,"
     "  at_ms INTEGER NOT NULL);"
     "CREATE INDEX attempts_by_key ON attempts(key, at_ms);"},
    {2,
     "CREATE TABLE device_tokens ("
     "  token_hash TEXT PRIMARY KEY,"
     "  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  created_ms INTEGER NOT NULL);"
     "CREATE INDEX device_tokens_by_account ON device_tokens(account_id, created_ms);"
     "CREATE INDEX sport_records_by_upload ON sport_records(user_id, create_time);"},
    // The play's heart rate where the app measured one; NULL for every record before.
    {3,
     "ALTER TABLE sport_records ADD COLUMN avg_heart_rate INTEGER;"
     "ALTER TABLE sport_records ADD COLUMN max_heart_rate INTEGER;"},
};

void BindOptional(server::SqliteConnection::Stmt& s, int index, const std::optional<std::int32_t>& v) {
  if (v) s.Bind(index, std::int64_t{*v});
  else s.BindNull(index);
}

}  // namespace

// Lends one pooled read connection for the life of the object and waits without a time limit while
// all are out. A thread holding a lease must not ask for another: with a pool of one it would wait
// for itself. Declare the lease before its Stmt, so that the statement is reset before the
// connection goes back.
class SqliteStorage::ReaderLease {
 public:
  explicit ReaderLease(SqliteStorage& owner) : owner_(owner) {
    std::unique_lock lock(owner_.readMutex_);
    owner_.readerFree_.wait(lock, [&] { return !owner_.idleReaders_.empty(); });
    conn_ = std::move(owner_.idleReaders_.back());
    owner_.idleReaders_.pop_back();
  }
  ~ReaderLease() {
    {
      std::lock_guard lock(owner_.readMutex_);
      owner_.idleReaders_.push_back(std::move(conn_));
    }
    owner_.readerFree_.notify_one();
  }
  SqliteConnection* operator->() { return conn_.get(); }

 private:
  SqliteStorage& owner_;
  std::unique_ptr<SqliteConnection> conn_;
};

SqliteStorage::SqliteStorage(const std::string& path, int readers, int busyTimeoutMs)
    : path_(path), busyTimeoutMs_(busyTimeoutMs) {
  writer_ = std::make_unique<SqliteConnection>(path, false, busyTimeoutMs_, health_);
  // A damaged file would go on answering writes into pages that can never be read back.
  const std::string verdict = writer_->QuickCheck();
  if (verdict != "ok")
    throw StorageError("sqlite: " + path + " is damaged (quick_check: " + verdict +
                       "); not starting on it. Restore the latest backup, or copy out what is still readable "
                       "with the sqlite3 shell's .recover (see \"Backup and recovery\" in the README)");
  readOnly_ = writer_->FileReadOnly();
  Migrate();
  for (int i = 0; i < std::max(1, readers); ++i)
    idleReaders_.push_back(std::make_unique<SqliteConnection>(path, true, busyTimeoutMs_, health_));
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

SqliteStorage::~SqliteStorage() {
  {
    // Set under the mutex, so the change cannot slip in between the loop's test of stopping_ and
    // its wait and leave the wake-up unnoticed.
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopRequested_.notify_all();
  checkpointer_.join();
}

void SqliteStorage::CheckpointLoop() {
  std::unique_ptr<SqliteConnection> conn;
  try {
    if (!readOnly_) conn = std::make_unique<SqliteConnection>(path_, false, busyTimeoutMs_, health_);
  } catch (const StorageError&) {
    // The writer's automatic checkpoints still bound the WAL.
  }
  using Clock = std::chrono::steady_clock;
  auto lastCheck = Clock::now();
  // The bulk is copied beside the writer. Under steady uploads that never catches up with it, and
  // the WAL would only be reset by a large checkpoint inside a request; so writes then pause
  // briefly (on our mutex, not SQLite's sleeping busy handler) while the few frames added
  // meanwhile are copied too, and the next write starts the WAL from its beginning again.
  std::unique_lock lock(stopMutex_);
  while (!stopRequested_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; })) {
    lock.unlock();
    if (conn && conn->CheckpointPassive()) {
      std::lock_guard write(writeMutex_);
      conn->CheckpointPassive();
    }
    // Damage SQLite does not trip over itself (a flipped byte in a page no request reads yet)
    // would let writes be acknowledged into pages that cannot be read back: look on a schedule,
    // and soon after any error.
    const auto now = Clock::now();
    if (!health_.damaged && (now - lastCheck >= std::chrono::seconds(kIntegrityCheckSeconds) ||
                             (health_.errorSeen && now - lastCheck >= std::chrono::seconds(10)))) {
      health_.errorSeen = false;
      CheckIntegrity();
      lastCheck = Clock::now();
    }
    lock.lock();
  }
}

std::string SqliteStorage::CheckIntegrity() {
  std::string verdict;
  try {
    // A connection of its own reads the pages from the file, not from a cache filled before the damage.
    SqliteConnection fresh(path_, true, busyTimeoutMs_, health_);
    verdict = fresh.QuickCheck();
  } catch (const StorageError& e) {
    verdict = e.what();
  }
  if (verdict != "ok" && verdict.find("database is locked") == std::string::npos) health_.damaged = true;
  return verdict;
}

int SqliteStorage::LatestSchemaVersion() { return std::end(kMigrations)[-1].version; }

StorageHealth SqliteStorage::Health() {
  if (readOnly_)
    return {false, "read_only", "sqlite: " + path_ + " is read-only (file, folder or disk): writes are refused, reads go on"};
  if (health_.damaged)
    return {false, "damaged",
            "sqlite: " + path_ +
                " is damaged: writes are refused until it is restored (see \"Backup and recovery\" in the README)"};
  return {};
}

void SqliteStorage::CheckWritable() {
  const StorageHealth health = Health();
  if (!health.writable) throw StorageError(health.detail, health.cause);
}

void SqliteStorage::Migrate() {
  std::lock_guard lock(writeMutex_);
  if (readOnly_) {
    // Nothing can be changed; a file at the current schema can still be read.
    auto s = writer_->Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (!s.Step() || s.Int(0) != LatestSchemaVersion())
      throw StorageError("sqlite: " + path_ + " is read-only and not at schema version " +
                         std::to_string(LatestSchemaVersion()) + "; make it writable so it can be migrated");
    return;
  }
  // Stands before the version query, which could not even be prepared without this table.
  writer_->Exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      "  version INTEGER PRIMARY KEY, applied_ms INTEGER NOT NULL)");
  // The write lock is taken before the version is read, so two processes starting together cannot
  // both apply a step. All missing steps share this transaction: if one fails, none of them
  // remains.
  SqliteConnection::Transaction tx(*writer_);
  int current = 0;
  {
    auto s = writer_->Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    if (s.Step()) current = static_cast<int>(s.Int(0));
  }
  if (current > LatestSchemaVersion())
    throw StorageError("sqlite: " + path_ + " has schema version " + std::to_string(current) +
                       ", newer than this server's " + std::to_string(LatestSchemaVersion()) +
                       "; run a newer brevantix-cloud");
  for (const auto& m : kMigrations) {
    // With version 1 stored, step 1 is skipped and a later step 2 would run.
    if (m.version <= current) continue;
    writer_->Exec(m.sql);
    writer_->Prepare("INSERT INTO schema_migrations(version, applied_ms) VALUES (?, CAST(strftime('%s','now') AS INTEGER) * 1000)")
        .Bind(1, std::int64_t{m.version})
        .Run();
  }
  tx.Commit();
}

int SqliteStorage::SchemaVersion() {
  ReaderLease r(*this);
  auto s = r->Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// Returns false when the id or the user name is already taken: the conflict clause turns either
// clash into zero changed rows instead of an error.
bool SqliteStorage::CreateAccount(const Account& a) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  auto s = writer_->Prepare(
      "INSERT INTO accounts(id, user_name, password_hash, email, created_ms) VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT DO NOTHING");
  s.Bind(1, a.id).Bind(2, a.userName).Bind(3, a.passwordHash).Bind(4, a.email).Bind(5, a.createdMs).Run();
  return writer_->Changes() == 1;
}

std::optional<Account> SqliteStorage::FindAccountByName(const std::string& userName) {
  ReaderLease r(*this);
  auto s = r->Prepare(
      "SELECT id, user_name, password_hash, email, created_ms FROM accounts WHERE user_name = ?");
  s.Bind(1, userName);
  // Names are compared byte for byte, so a different letter case finds nothing.
  if (!s.Step()) return std::nullopt;
  return Account{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4)};
}

bool SqliteStorage::AccountExists(const std::string& accountId) {
  ReaderLease r(*this);
  auto s = r->Prepare("SELECT 1 FROM accounts WHERE id = ?");
  s.Bind(1, accountId);
  return s.Step();
}

// Sport records and reset codes of the account go with it through ON DELETE CASCADE, which works
// because each connection turns foreign_keys on. Those rows are not in Changes, so 1 means that
// the account itself was there.
bool SqliteStorage::DeleteAccount(const std::string& accountId) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  writer_->Prepare("DELETE FROM accounts WHERE id = ?").Bind(1, accountId).Run();
  return writer_->Changes() == 1;
}

bool SqliteStorage::SetEmail(const std::string& userName, const std::string& email) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  writer_->Prepare("UPDATE accounts SET email = ? WHERE user_name = ?").Bind(1, email).Bind(2, userName).Run();
  // SQLite counts a matched row even if the new value equals the old one, so false means that no
  // such user exists.
  return writer_->Changes() == 1;
}

bool SqliteStorage::SetPasswordHash(const std::string& accountId, const std::string& hash) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  writer_->Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").Bind(1, hash).Bind(2, accountId).Run();
  return writer_->Changes() == 1;
}

Storage::AttemptTaken SqliteStorage::TakeAttempt(const std::string& key, std::int64_t nowMs,
                                                const std::vector<RateLimit>& limits) {
  std::int64_t longest = 0;
  for (const auto& l : limits)
    if (l.count > 0) longest = std::max(longest, l.windowMs);
  if (longest == 0) return {true, 0};
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::UnsyncedCommits unsynced(*writer_);
  SqliteConnection::Transaction tx(*writer_);
  writer_->Prepare("DELETE FROM attempts WHERE key = ? AND at_ms <= ?").Bind(1, key).Bind(2, nowMs - longest).Run();
  AttemptTaken verdict{true, 0};
  for (const auto& l : limits) {
    if (l.count <= 0) continue;
    // The count-th newest event in the window: while it is there, the window is full.
    auto s = writer_->Prepare(
        "SELECT at_ms FROM attempts WHERE key = ? AND at_ms > ? ORDER BY at_ms DESC LIMIT 1 OFFSET ?");
    s.Bind(1, key).Bind(2, nowMs - l.windowMs).Bind(3, std::int64_t{l.count - 1});
    if (s.Step()) {
      verdict.taken = false;
      verdict.retryAfterMs = std::max(verdict.retryAfterMs, s.Int(0) + l.windowMs - nowMs);
    }
  }
  if (verdict.taken) writer_->Prepare("INSERT INTO attempts(key, at_ms) VALUES (?, ?)").Bind(1, key).Bind(2, nowMs).Run();
  tx.Commit();
  return verdict;
}

void SqliteStorage::ReleaseAttempt(const std::string& key, std::int64_t atMs) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::UnsyncedCommits unsynced(*writer_);
  writer_->Prepare("DELETE FROM attempts WHERE rowid IN (SELECT rowid FROM attempts WHERE key = ? AND at_ms = ? LIMIT 1)")
      .Bind(1, key)
      .Bind(2, atMs)
      .Run();
}

void SqliteStorage::ClearAttempts(const std::string& key) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::UnsyncedCommits unsynced(*writer_);
  writer_->Prepare("DELETE FROM attempts WHERE key = ?").Bind(1, key).Run();
}

// Only looks, leaving old rows in place: the at_ms > ? test excludes just what TakeAttempt would
// delete for the same window. The second value is the oldest counted time, or 0 when there is
// none.
Storage::AttemptWindow SqliteStorage::CountAttempts(const std::string& key, std::int64_t nowMs,
                                                    std::int64_t windowMs) {
  ReaderLease r(*this);
  auto s = r->Prepare("SELECT COUNT(*), COALESCE(MIN(at_ms), 0) FROM attempts WHERE key = ? AND at_ms > ?");
  s.Bind(1, key).Bind(2, nowMs - windowMs);
  AttemptWindow w;
  if (s.Step()) w = AttemptWindow{static_cast<int>(s.Int(0)), s.Int(1)};
  return w;
}

void SqliteStorage::PruneAttempts(std::int64_t beforeMs) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::UnsyncedCommits unsynced(*writer_);
  writer_->Prepare("DELETE FROM attempts WHERE at_ms <= ?").Bind(1, beforeMs).Run();
}

std::int64_t SqliteStorage::StoreResetCode(const ResetCode& c) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::Transaction tx(*writer_);
  writer_->Prepare("DELETE FROM reset_codes WHERE expires_ms <= ?").Bind(1, c.createdMs).Run();
  std::int64_t id = 0;
  {
    auto s = writer_->Prepare(
        "INSERT INTO reset_codes(account_id, code_hash, salt, created_ms, expires_ms, tries) "
        "VALUES (?, ?, ?, ?, ?, 0) RETURNING id");
    s.Bind(1, c.accountId).Bind(2, c.codeHash).Bind(3, c.salt).Bind(4, c.createdMs).Bind(5, c.expiresMs);
    if (s.Step()) id = s.Int(0);
    s.Run();
  }
  tx.Commit();
  return id;
}

void SqliteStorage::KeepOnlyResetCode(const std::string& accountId, std::int64_t id) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  writer_->Prepare("DELETE FROM reset_codes WHERE account_id = ? AND id <> ?").Bind(1, accountId).Bind(2, id).Run();
}

// AUTOINCREMENT never hands out an id twice, so a late call with an old id cannot remove a newer
// code.
void SqliteStorage::DeleteResetCode(std::int64_t id) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  writer_->Prepare("DELETE FROM reset_codes WHERE id = ?").Bind(1, id).Run();
}

ResetResult SqliteStorage::UseResetCode(const std::string& accountId, std::int64_t nowMs, int maxTries,
                                        const std::function<bool(const ResetCode&)>& matches,
                                        const std::string& newPasswordHash) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::Transaction tx(*writer_);
  std::vector<std::pair<std::int64_t, ResetCode>> live;
  {
    auto s = writer_->Prepare(
        "SELECT id, account_id, code_hash, salt, created_ms, expires_ms, tries FROM reset_codes "
        "WHERE account_id = ? AND expires_ms > ? AND tries < ? ORDER BY id DESC");
    s.Bind(1, accountId).Bind(2, nowMs).Bind(3, std::int64_t{maxTries});
    while (s.Step())
      live.emplace_back(s.Int(0), ResetCode{s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5), static_cast<int>(s.Int(6))});
  }
  if (live.empty()) return ResetResult::NoActiveCode;
  bool matched = false;
  for (const auto& [id, code] : live)
    if (matches(code)) matched = true;
  if (matched) {
    writer_->Prepare("DELETE FROM reset_codes WHERE account_id = ?").Bind(1, accountId).Run();
    writer_->Prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").Bind(1, newPasswordHash).Bind(2, accountId).Run();
  } else {
    for (const auto& [id, code] : live)
      writer_->Prepare("UPDATE reset_codes SET tries = tries + 1 WHERE id = ?").Bind(1, id).Run();
  }
  tx.Commit();
  return matched ? ResetResult::Done : ResetResult::Wrong;
}

void SqliteStorage::AddDeviceToken(const std::string& accountId, const std::string& tokenHash, std::int64_t nowMs,
                                   int keep) {
  CheckWritable();
  std::lock_guard lock(writeMutex_);
  SqliteConnection::UnsyncedCommits unsynced(*writer_);
  SqliteConnection::Transaction tx(*writer_);
  writer_->Prepare(
             "INSERT INTO device_tokens(token_hash, account_id, created_ms) "
             "SELECT ?, ?, ? WHERE EXISTS (SELECT 1 FROM accounts WHERE id = ?) ON CONFLICT DO NOTHING")
      .Bind(1, tokenHash)
      .Bind(2, accountId)
      .Bind(3, nowMs)
      .Bind(4, accountId)
      .Run();
  writer_->Prepare(
             "DELETE FROM device_tokens WHERE account_id = ? AND token_hash NOT IN (SELECT token_hash FROM "
             "device_tokens WHERE account_id = ? ORDER BY created_ms DESC, rowid DESC LIMIT ?)")
      .Bind(1, accountId)
      .Bind(2, accountId)
      .Bind(3, std::int64_t{keep})
      .Run();
  tx.Commit();
}

std::optional<std::string> SqliteStorage::DeviceTokenAccount(const std::string& tokenHash) {
  ReaderLease r(*this);
  auto s = r->Prepare("SELECT account_id FROM device_tokens WHERE token_hash = ?");
  s.Bind(1, tokenHash);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

struct SqliteStorage::PendingAdd {
  const CloudSportData& record;
  const std::string& clientId;
  const std::vector<RateLimit>& quota;
  AddResult result;
  std::exception_ptr error;
  bool done = false;
};

AddResult SqliteStorage::AddSportRecord(const CloudSportData& rec, const std::string& clientId,
                                       const std::vector<RateLimit>& quota) {
  // Whoever finds no batch running commits everything queued so far; the others wait for it.
  PendingAdd me{rec, clientId, quota, {}, nullptr, false};
  std::unique_lock lock(addMutex_);
  addQueue_.push_back(&me);
  while (!me.done) {
    if (addLeader_) {
      addDone_.wait(lock);
      continue;
    }
    addLeader_ = true;
    constexpr std::size_t kMaxBatch = 256;
    const std::size_t n = std::min(kMaxBatch, addQueue_.size());
    std::vector<PendingAdd*> batch(addQueue_.begin(), addQueue_.begin() + static_cast<std::ptrdiff_t>(n));
    addQueue_.erase(addQueue_.begin(), addQueue_.begin() + static_cast<std::ptrdiff_t>(n));
    lock.unlock();
    AddBatch(batch);
    lock.lock();
    for (auto* p : batch) p->done = true;
    addLeader_ = false;
    addDone_.notify_all();
  }
  if (me.error) std::rethrow_exception(me.error);
  return me.result;
}

void SqliteStorage::AddBatch(const std::vector<PendingAdd*>& batch) {
  try {
    CheckWritable();
    std::lock_guard lock(writeMutex_);
    SqliteConnection::Transaction tx(*writer_);
    for (auto* p : batch) p->result = AddOne(p->record, p->clientId, p->quota);
    tx.Commit();
  } catch (...) {
    for (auto* p : batch) p->error = std::current_exception();
  }
}

std::optional<CloudSportData> SqliteStorage::FindByClientId(const std::string& userId, const std::string& clientId) {
  auto s = writer_->Prepare(
      "SELECT id, user_id, sport_type, game_type, game_data, sport_data, sport_time, create_time, "
      "client_id, avg_heart_rate, max_heart_rate FROM sport_records WHERE user_id = ? AND client_id = ?");
  s.Bind(1, userId).Bind(2, clientId);
  if (!s.Step()) return std::nullopt;
  CloudSportData rec{s.Text(0), s.Text(1), s.Text(2), s.Text(3), static_cast<std::int32_t>(s.Int(4)),
                     static_cast<std::int32_t>(s.Int(5)), static_cast<std::int32_t>(s.Int(6)), s.Int(7),
                     std::nullopt, std::nullopt, std::nullopt};
  if (!s.IsNull(8)) rec.clientId = s.Text(8);
  if (!s.IsNull(9)) rec.avgHeartRate = static_cast<std::int32_t>(s.Int(9));
  if (!s.IsNull(10)) rec.maxHeartRate = static_cast<std::int32_t>(s.Int(10));
  return rec;
}

AddResult SqliteStorage::AddOne(const CloudSportData& rec, const std::string& clientId,
                                const std::vector<RateLimit>& quota) {
  // Inside the batch's write transaction: no other upload can slip in between count and insert.
  std::int64_t waitMs = 0;
  for (const auto& l : quota) {
    if (l.count <= 0) continue;
    auto s = writer_->Prepare(
        "SELECT create_time FROM sport_records WHERE user_id = ? AND create_time > ? "
        "ORDER BY create_time DESC LIMIT 1 OFFSET ?");
    s.Bind(1, rec.userid).Bind(2, rec.createTime - l.windowMs).Bind(3, std::int64_t{l.count - 1});
    if (s.Step()) waitMs = std::max(waitMs, s.Int(0) + l.windowMs - rec.createTime);
  }
  if (waitMs > 0) {
    if (!clientId.empty())
      if (auto first = FindByClientId(rec.userid, clientId)) return AddResult{AddResult::Kind::Duplicate, *first, 0};
    return AddResult{AddResult::Kind::OverQuota, {}, waitMs};
  }
  {
    // WHERE EXISTS turns an unknown (or concurrently deleted) account into "no row" rather than
    // a foreign-key error.
    auto s = writer_->Prepare(
        "INSERT INTO sport_records(id, user_id, sport_type, game_type, game_data, sport_data, "
        "sport_time, create_time, client_id, avg_heart_rate, max_heart_rate) "
        "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM accounts WHERE id = ?) "
        "ON CONFLICT (user_id, client_id) DO NOTHING");
    s.Bind(1, rec._id).Bind(2, rec.userid).Bind(3, rec.sportType).Bind(4, rec.gameType);
    s.Bind(5, std::int64_t{rec.gameData}).Bind(6, std::int64_t{rec.sportData});
    s.Bind(7, std::int64_t{rec.sportTime}).Bind(8, rec.createTime);
    if (clientId.empty()) s.BindNull(9);
    else s.Bind(9, clientId);
    BindOptional(s, 10, rec.avgHeartRate);
    BindOptional(s, 11, rec.maxHeartRate);
    s.Bind(12, rec.userid);
    s.Run();
  }
  AddResult result;
  if (writer_->Changes() == 1) {
    result.kind = AddResult::Kind::Stored;
    result.record = rec;
  } else if (!clientId.empty()) {
    if (auto first = FindByClientId(rec.userid, clientId)) {
      result.kind = AddResult::Kind::Duplicate;
      result.record = *first;
    }
  }
  return result;
}

VisitedRecords SqliteStorage::VisitSportRecords(const RecordQuery& q,
                                               const std::function<void(const SportRecordView&)>& visit) {
  ReaderLease r(*this);
  // The newest limit + 1 rows, handed back oldest first with their number: a first row beyond the
  // limit says the range holds more, and is left out.
  auto s = r->Prepare(
      "SELECT id, user_id, sport_type, game_type, game_data, sport_data, sport_time, create_time, COUNT(*) OVER (), "
      "client_id, avg_heart_rate, max_heart_rate "
      "FROM (SELECT * FROM sport_records WHERE user_id = ? AND sport_type = ? AND create_time BETWEEN ? AND ? "
      "ORDER BY create_time DESC, seq DESC LIMIT ?) ORDER BY create_time, seq");
  s.Bind(1, q.userId).Bind(2, q.sportType).Bind(3, q.startMs).Bind(4, q.endMs);
  s.Bind(5, static_cast<std::int64_t>(q.limit) + 1);
  VisitedRecords out;
  bool first = true;
  while (s.Step()) {
    if (std::exchange(first, false) && static_cast<std::size_t>(s.Int(8)) > q.limit) {
      out.cut = true;
      continue;
    }
    SportRecordView v{s.View(0), s.View(1), s.View(2), s.View(3), static_cast<std::int32_t>(s.Int(4)),
                      static_cast<std::int32_t>(s.Int(5)), static_cast<std::int32_t>(s.Int(6)), s.Int(7)};
    if (!s.IsNull(9)) v.clientId = s.View(9);
    if (!s.IsNull(10)) v.avgHeartRate = static_cast<std::int32_t>(s.Int(10));
    if (!s.IsNull(11)) v.maxHeartRate = static_cast<std::int32_t>(s.Int(11));
    visit(v);
    ++out.count;
  }
  return out;
}

}  // namespace server
