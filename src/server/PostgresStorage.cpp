#include "server/PostgresStorage.h"

#include <pqxx/pqxx>

#include <utility>

namespace server {

namespace {

// One schema step. Versions must rise along the array, because Migrate applies the entries in
// order and LatestSchemaVersion reads the last one.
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
     "  created_ms BIGINT NOT NULL);"
     "CREATE TABLE sport_records ("
     "  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     "  id TEXT NOT NULL,"
     "  user_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  sport_type TEXT NOT NULL,"
     "  game_type TEXT NOT NULL,"
     "  game_data INTEGER NOT NULL,"
     "  sport_data INTEGER NOT NULL,"
     "  sport_time INTEGER NOT NULL,"
     "  create_time BIGINT NOT NULL,"
     "  client_id TEXT,"
     "  UNIQUE (user_id, client_id));"
     "CREATE INDEX sport_records_by_user ON sport_records(user_id, sport_type, create_time, seq);"
     "CREATE TABLE reset_codes ("
     "  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     "  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  code_hash TEXT NOT NULL,"
     "  salt TEXT NOT NULL,"
     "  created_ms BIGINT NOT NULL,"
     "  expires_ms BIGINT NOT NULL,"
     "  tries INTEGER NOT NULL DEFAULT 0);"
     "CREATE INDEX reset_codes_by_account ON reset_codes(account_id);"
     "CREATE TABLE attempts ("
     "  key TEXT NOT NULL,"
     "  at_ms BIGINT NOT NULL);"
     "CREATE INDEX attempts_by_key ON attempts(key, at_ms);"},
    {2,
     "CREATE TABLE device_tokens ("
     "  token_hash TEXT PRIMARY KEY,"
     "  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     "  created_ms BIGINT NOT NULL);"
     "CREATE INDEX device_tokens_by_account ON device_tokens(account_id, created_ms);"
     "CREATE INDEX sport_records_by_upload ON sport_records(user_id, create_time);"},
    // The play's heart rate where the app measured one; NULL for every record before.
    {3,
     "ALTER TABLE sport_records ADD COLUMN avg_heart_rate INTEGER;"
     "ALTER TABLE sport_records ADD COLUMN max_heart_rate INTEGER;"},
};

// Advisory lock ids (first key 0x42580001 = "BX" + 1): schema changes and per-key attempts.
constexpr int kLockSpaceMigrate = 0x42580001;
constexpr int kLockSpaceAttempts = 0x42580002;
constexpr int kLockSpaceUploads = 0x42580003;

struct Statement {
  const char* name;
  const char* sql;
};

constexpr Statement kStatements[] = {
    {"schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"},
    // Every right a request needs on each table it writes (one at a time: a list of privileges
    // asks whether any of them is held).
    {"write_health",
     "SELECT pg_is_in_recovery(), current_setting('default_transaction_read_only'), "
     "bool_and(has_table_privilege(t, p)) FROM unnest(ARRAY['accounts', 'sport_records', 'reset_codes', 'attempts', 'device_tokens']) t, "
     "unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE']) p WHERE NOT (t = 'sport_records' AND p = 'UPDATE')"},
    {"create_account",
     "INSERT INTO accounts(id, user_name, password_hash, email, created_ms) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT DO NOTHING"},
    {"find_account",
     "SELECT id, user_name, password_hash, email, created_ms FROM accounts WHERE user_name = $1"},
    {"account_exists", "SELECT 1 FROM accounts WHERE id = $1"},
    {"delete_account", "DELETE FROM accounts WHERE id = $1"},
    {"set_email", "UPDATE accounts SET email = $1 WHERE user_name = $2"},
    {"set_password", "UPDATE accounts SET password_hash = $1 WHERE id = $2"},
    {"lock_attempts", "SELECT pg_advisory_xact_lock($1::integer, hashtext($2))"},
    {"expire_attempts", "DELETE FROM attempts WHERE key = $1 AND at_ms <= $2"},
    {"full_window", "SELECT at_ms FROM attempts WHERE key = $1 AND at_ms > $2 ORDER BY at_ms DESC LIMIT 1 OFFSET $3"},
    {"add_attempt", "INSERT INTO attempts(key, at_ms) VALUES ($1, $2)"},
    {"release_attempt",
     "DELETE FROM attempts WHERE ctid IN (SELECT ctid FROM attempts WHERE key = $1 AND at_ms = $2 LIMIT 1)"},
    {"clear_attempts", "DELETE FROM attempts WHERE key = $1"},
    {"prune_attempts", "DELETE FROM attempts WHERE at_ms <= $1"},
    {"window_attempts", "SELECT COUNT(*), COALESCE(MIN(at_ms), 0) FROM attempts WHERE key = $1 AND at_ms > $2"},
    {"drop_expired_codes", "DELETE FROM reset_codes WHERE expires_ms <= $1"},
    {"keep_only_code", "DELETE FROM reset_codes WHERE account_id = $1 AND id <> $2"},
    {"drop_codes", "DELETE FROM reset_codes WHERE account_id = $1"},
    {"add_code",
     "INSERT INTO reset_codes(account_id, code_hash, salt, created_ms, expires_ms, tries) "
     "VALUES ($1, $2, $3, $4, $5, 0) RETURNING id"},
    {"delete_code", "DELETE FROM reset_codes WHERE id = $1"},
    {"live_code",
     "SELECT id, account_id, code_hash, salt, created_ms, expires_ms, tries FROM reset_codes "
     "WHERE account_id = $1 AND expires_ms > $2 AND tries < $3 ORDER BY id DESC FOR UPDATE"},
    {"add_token",
     "INSERT INTO device_tokens(token_hash, account_id, created_ms) SELECT $1::text, $2::text, $3::bigint "
     "WHERE EXISTS (SELECT 1 FROM accounts WHERE id = $2::text) ON CONFLICT DO NOTHING"},
    {"trim_tokens",
     "DELETE FROM device_tokens WHERE account_id = $1 AND token_hash NOT IN (SELECT token_hash FROM device_tokens "
     "WHERE account_id = $1 ORDER BY created_ms DESC, token_hash LIMIT $2)"},
    {"token_account", "SELECT account_id FROM device_tokens WHERE token_hash = $1"},
    {"count_try", "UPDATE reset_codes SET tries = tries + 1 WHERE id = $1"},
    {"add_record",
     "INSERT INTO sport_records(id, user_id, sport_type, game_type, game_data, sport_data, sport_time, "
     "create_time, client_id, avg_heart_rate, max_heart_rate) "
     "SELECT $1::text, $2::text, $3::text, $4::text, $5::integer, $6::integer, $7::integer, $8::bigint, "
     "$9::text, $10::integer, $11::integer WHERE EXISTS (SELECT 1 FROM accounts WHERE id = $2::text) "
     "ON CONFLICT (user_id, client_id) DO NOTHING"},
    {"lock_uploads", "SELECT pg_advisory_xact_lock($1::integer, hashtext($2))"},
    {"quota_window",
     "SELECT create_time FROM sport_records WHERE user_id = $1 AND create_time > $2 "
     "ORDER BY create_time DESC LIMIT 1 OFFSET $3"},
    {"find_record",
     "SELECT id, user_id, sport_type, game_type, game_data, sport_data, sport_time, create_time, client_id, "
     "avg_heart_rate, max_heart_rate FROM sport_records WHERE user_id = $1 AND client_id = $2"},
    {"query_records",
     "SELECT id, user_id, sport_type, game_type, game_data, sport_data, sport_time, create_time, client_id, "
     "avg_heart_rate, max_heart_rate "
     "FROM (SELECT * FROM sport_records WHERE user_id = $1 AND sport_type = $2 AND create_time BETWEEN $3 AND $4 "
     "ORDER BY create_time DESC, seq DESC LIMIT $5) newest ORDER BY create_time, seq"},
};

// pqxx sends each definition to the server on the statement's first use.
void PrepareAll(pqxx::connection& conn) {
  for (const auto& s : kStatements) conn.prepare(s.name, s.sql);
}

std::optional<std::int32_t> OptionalInt(const pqxx::field& f) {
  if (f.is_null()) return std::nullopt;
  return f.as<std::int32_t>();
}

CloudSportData RecordFromRow(const pqxx::row& r) {
  CloudSportData d{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(),
                   r[3].as<std::string>(), r[4].as<std::int32_t>(), r[5].as<std::int32_t>(),
                   r[6].as<std::int32_t>(), r[7].as<std::int64_t>(), std::nullopt, std::nullopt, std::nullopt};
  if (!r[8].is_null()) d.clientId = r[8].as<std::string>();
  d.avgHeartRate = OptionalInt(r[9]);
  d.maxHeartRate = OptionalInt(r[10]);
  return d;
}

// The view points into the result's memory and is valid only while that result lives.
std::string_view Text(const pqxx::field& f) { return std::string_view(f.c_str(), f.size()); }

// Connection strings may carry a password; never echo them.
std::string WithoutSecrets(const std::string& text, const std::string& url) {
  // Replaces verbatim copies of the url and trims trailing newlines and spaces. The check for an
  // empty url is needed because an empty search text matches at position 0 on each pass, and the
  // loop would never end.
  std::string out = text;
  if (!url.empty())
    for (auto pos = out.find(url); pos != std::string::npos; pos = out.find(url))
      out.replace(pos, url.size(), "<database url>");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

// Defined here so that the header needs only a forward declaration and no pqxx include.
// Constructing it opens the connection.
struct PostgresStorage::Connection {
  explicit Connection(const std::string& url) : conn(url) {}
  pqxx::connection conn;
};

// Hands out a pooled connection; a connection that broke is dropped instead of returned.
class PostgresStorage::Lease {
 public:
  explicit Lease(PostgresStorage& owner) : owner_(owner) {
    std::unique_lock lock(owner_.mutex_);
    // Waits for an idle connection or room to open one. Idle and outstanding connections together
    // stay within capacity_: with capacity 8, 3 idle and 5 leased, the next lease takes an idle
    // one.
    owner_.freed_.wait(lock, [&] { return !owner_.idle_.empty() || owner_.outstanding_ < owner_.capacity_; });
    // Counted before the mutex is released, so a connection still being opened already occupies
    // its slot and other threads cannot exceed the capacity.
    ++owner_.outstanding_;
    if (!owner_.idle_.empty()) {
      conn_ = std::move(owner_.idle_.back());
      owner_.idle_.pop_back();
      return;
    }
    // Connecting can be slow; without the unlock, other threads could neither take nor return
    // connections meanwhile.
    lock.unlock();
    try {
      conn_ = owner_.Connect();
    } catch (...) {
      // The destructor does not run when a constructor throws, so the slot must be given back here
      // or the pool would shrink for good.
      Release(false);
      throw;
    }
  }
  // Returns the connection only if it was not discarded and still reports itself open. Otherwise
  // it is closed and its slot becomes free for a new one.
  ~Lease() { Release(conn_ && !broken_ && conn_->conn.is_open()); }
  void Discard() { broken_ = true; }
  pqxx::connection& Conn() { return conn_->conn; }

 private:
  void Release(bool keep) {
    {
      std::lock_guard lock(owner_.mutex_);
      --owner_.outstanding_;
      if (keep) owner_.idle_.push_back(std::move(conn_));
    }
    // Closes a connection that is not kept, outside the mutex so that other threads need not wait
    // for it. After a move into idle_ the pointer is already null and this does nothing.
    conn_.reset();
    owner_.freed_.notify_one();
  }
  PostgresStorage& owner_;
  std::unique_ptr<Connection> conn_;
  bool broken_ = false;
};

template <class Fn>
auto PostgresStorage::WithConnection(Fn&& fn) {
  try {
    Lease lease(*this);
    // A serialization failure or deadlock rolled the whole transaction back, so running it
    // again is safe; a few tries bound the wait under contention.
    constexpr int kTries = 4;
    for (int attempt = 1;; ++attempt) {
      try {
        return fn(lease.Conn());
      } catch (const pqxx::broken_connection&) {
        lease.Discard();
        throw;
      } catch (const pqxx::serialization_failure&) {
        if (attempt >= kTries) throw;
      } catch (const pqxx::deadlock_detected&) {
        if (attempt >= kTries) throw;
      }
    }
  } catch (const pqxx::broken_connection& e) {
    // Not retried here: a write may or may not have been applied; the client's retry decides.
    throw StorageError("postgresql: connection lost: " + WithoutSecrets(e.what(), url_));
  } catch (const pqxx::insufficient_privilege& e) {
    throw StorageError("postgresql: " + WithoutSecrets(e.what(), url_), "no_write_right");
  } catch (const pqxx::sql_error& e) {
    // 25006: a read-only transaction (a standby, or default_transaction_read_only).
    throw StorageError("postgresql: " + WithoutSecrets(e.what(), url_), e.sqlstate() == "25006" ? "read_only" : "unavailable");
  } catch (const pqxx::failure& e) {
    throw StorageError("postgresql: " + WithoutSecrets(e.what(), url_));
  }
}

// A connection count below 1 is raised to 1, since a pool without slots would block its first
// lease forever. An unreachable database or a failed migration makes construction fail.
PostgresStorage::PostgresStorage(std::string url, int connections)
    : url_(std::move(url)), capacity_(std::max(1, connections)) {
  try {
    auto conn = Connect();
    Migrate(*conn);
    idle_.push_back(std::move(conn));
  } catch (const StorageError&) {
    // Already carries its prefix and cleaned text, so it must not be wrapped a second time by the
    // handler below.
    throw;
  } catch (const std::exception& e) {
    throw StorageError("postgresql: cannot open the database: " + WithoutSecrets(e.what(), url_));
  }
}

// Defaulted here, where Connection is complete, because destroying idle_ has to delete Connection
// objects.
PostgresStorage::~PostgresStorage() = default;

int PostgresStorage::LatestSchemaVersion() { return std::end(kMigrations)[-1].version; }

// Opens a connection ready for the pool: UTF-8 as client encoding and the statements registered.
// Failure at any of these steps becomes a StorageError with the url removed.
std::unique_ptr<PostgresStorage::Connection> PostgresStorage::Connect() {
  std::unique_ptr<Connection> conn;
  try {
    conn = std::make_unique<Connection>(url_);
    conn->conn.set_client_encoding("UTF8");
    PrepareAll(conn->conn);
  } catch (const std::exception& e) {
    throw StorageError("postgresql: cannot connect: " + WithoutSecrets(e.what(), url_));
  }
  return conn;
}

void PostgresStorage::Migrate(Connection& conn) {
  pqxx::work tx(conn.conn);
  // Instances starting together must not both apply the same step.
  tx.exec_params("SELECT pg_advisory_xact_lock($1::integer, 0)", kLockSpaceMigrate);
  // Created only when missing: a user that may only read and write rows (the instances', with the
  // schema made by its owner through `migrate`) must be able to start on an up-to-date database.
  if (tx.exec("SELECT to_regclass('schema_migrations')")[0][0].is_null())
    tx.exec("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)");
  const int current = tx.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
  if (current > LatestSchemaVersion())
    throw StorageError("postgresql: the database has schema version " + std::to_string(current) +
                       ", newer than this server's " + std::to_string(LatestSchemaVersion()) +
                       "; run a newer brevantix-cloud");
  for (const auto& m : kMigrations) {
    if (m.version <= current) continue;
    tx.exec(m.sql);
    tx.exec_params(
        "INSERT INTO schema_migrations(version, applied_ms) "
        "VALUES ($1, (EXTRACT(EPOCH FROM now()) * 1000)::bigint)",
        m.version);
  }
  tx.commit();
}

int PostgresStorage::SchemaVersion() {
  return WithConnection([](pqxx::connection& c) {
    pqxx::read_transaction tx(c);
    return tx.exec_prepared1("schema_version")[0].as<int>();
  });
}

StorageHealth PostgresStorage::Health() {
  try {
    return WithConnection([](pqxx::connection& c) {
      pqxx::read_transaction tx(c);
      const auto r = tx.exec_prepared1("write_health");
      if (r[0].as<bool>()) return StorageHealth{false, "read_only", "postgresql: the server is a standby in recovery"};
      if (r[1].as<std::string>() == "on")
        return StorageHealth{false, "read_only", "postgresql: transactions of this user are read-only"};
      if (!r[2].as<bool>())
        return StorageHealth{false, "no_write_right", "postgresql: the database user may not write every table"};
      return StorageHealth{};
    });
  } catch (const StorageError& e) {
    return StorageHealth{false, e.Cause(), e.what()};
  }
}

// A taken id or user name inserts no row and raises no error, so the result is false. The unique
// constraints decide between simultaneous registrations, with no prior lookup needed.
bool PostgresStorage::CreateAccount(const Account& a) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    const auto r = tx.exec_prepared("create_account", a.id, a.userName, a.passwordHash, a.email, a.createdMs);
    tx.commit();
    return r.affected_rows() == 1;
  });
}

// user_name is unique, so there is at most one row; an unknown name gives nullopt.
std::optional<Account> PostgresStorage::FindAccountByName(const std::string& userName) {
  return WithConnection([&](pqxx::connection& c) -> std::optional<Account> {
    pqxx::read_transaction tx(c);
    const auto r = tx.exec_prepared("find_account", userName);
    if (r.empty()) return std::nullopt;
    return Account{r[0][0].as<std::string>(), r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                   r[0][3].as<std::string>(), r[0][4].as<std::int64_t>()};
  });
}

bool PostgresStorage::AccountExists(const std::string& accountId) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::read_transaction tx(c);
    return !tx.exec_prepared("account_exists", accountId).empty();
  });
}

// The foreign keys cascade, so the account's sport records and reset codes go with it. Rows in
// attempts have no link to accounts and stay.
bool PostgresStorage::DeleteAccount(const std::string& accountId) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    const auto r = tx.exec_prepared("delete_account", accountId);
    tx.commit();
    return r.affected_rows() == 1;
  });
}

// Finds the account by user name, whereas SetPasswordHash uses the id. PostgreSQL counts matched
// rows, so writing the same address again still returns true; false means no such account.
bool PostgresStorage::SetEmail(const std::string& userName, const std::string& email) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    const auto r = tx.exec_prepared("set_email", email, userName);
    tx.commit();
    return r.affected_rows() == 1;
  });
}

bool PostgresStorage::SetPasswordHash(const std::string& accountId, const std::string& hash) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    const auto r = tx.exec_prepared("set_password", hash, accountId);
    tx.commit();
    return r.affected_rows() == 1;
  });
}

Storage::AttemptTaken PostgresStorage::TakeAttempt(const std::string& key, std::int64_t nowMs,
                                                  const std::vector<RateLimit>& limits) {
  std::int64_t longest = 0;
  for (const auto& l : limits)
    if (l.count > 0) longest = std::max(longest, l.windowMs);
  if (longest == 0) return {true, 0};
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    // Every instance counting under this key waits here, so parallel requests cannot all see room.
    tx.exec_prepared("lock_attempts", kLockSpaceAttempts, key);
    tx.exec_prepared("expire_attempts", key, nowMs - longest);
    AttemptTaken verdict{true, 0};
    for (const auto& l : limits) {
      if (l.count <= 0) continue;
      const auto r = tx.exec_prepared("full_window", key, nowMs - l.windowMs, std::int64_t{l.count - 1});
      if (r.empty()) continue;
      verdict.taken = false;
      verdict.retryAfterMs = std::max(verdict.retryAfterMs, r[0][0].as<std::int64_t>() + l.windowMs - nowMs);
    }
    if (verdict.taken) tx.exec_prepared("add_attempt", key, nowMs);
    tx.commit();
    return verdict;
  });
}

void PostgresStorage::ReleaseAttempt(const std::string& key, std::int64_t atMs) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("lock_attempts", kLockSpaceAttempts, key);
    tx.exec_prepared("release_attempt", key, atMs);
    tx.commit();
    return 0;
  });
}

void PostgresStorage::ClearAttempts(const std::string& key) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("lock_attempts", kLockSpaceAttempts, key);
    tx.exec_prepared("clear_attempts", key);
    tx.commit();
    return 0;
  });
}

// Reads without deleting: returns the number of attempts in the window and the time of the oldest,
// or 0 and 0 if there are none. The strict > complements the <= used for expiry, so an attempt
// exactly windowMs old is outside in both.
Storage::AttemptWindow PostgresStorage::CountAttempts(const std::string& key, std::int64_t nowMs,
                                                      std::int64_t windowMs) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::read_transaction tx(c);
    const auto r = tx.exec_prepared1("window_attempts", key, nowMs - windowMs);
    return AttemptWindow{static_cast<int>(r[0].as<std::int64_t>()), r[1].as<std::int64_t>()};
  });
}

// Covers all keys, including those no longer used, which the per-key expiry in TakeAttempt and
// AddAttempt would not reach.
void PostgresStorage::PruneAttempts(std::int64_t beforeMs) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("prune_attempts", beforeMs);
    tx.commit();
    return 0;
  });
}

std::int64_t PostgresStorage::StoreResetCode(const ResetCode& code) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("drop_expired_codes", code.createdMs);
    const auto id = tx.exec_prepared1("add_code", code.accountId, code.codeHash, code.salt, code.createdMs,
                                      code.expiresMs)[0]
                        .as<std::int64_t>();
    tx.commit();
    return id;
  });
}

void PostgresStorage::KeepOnlyResetCode(const std::string& accountId, std::int64_t id) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("keep_only_code", accountId, id);
    tx.commit();
    return 0;
  });
}

void PostgresStorage::DeleteResetCode(std::int64_t id) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("delete_code", id);
    tx.commit();
    return 0;
  });
}

ResetResult PostgresStorage::UseResetCode(const std::string& accountId, std::int64_t nowMs, int maxTries,
                                          const std::function<bool(const ResetCode&)>& matches,
                                          const std::string& newPasswordHash) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    // FOR UPDATE: concurrent guesses queue on the rows, so the try counts cannot be outrun.
    const auto r = tx.exec_prepared("live_code", accountId, nowMs, maxTries);
    if (r.empty()) return ResetResult::NoActiveCode;
    bool matched = false;
    for (const auto& row : r) {
      const ResetCode code{row[1].as<std::string>(), row[2].as<std::string>(), row[3].as<std::string>(),
                           row[4].as<std::int64_t>(), row[5].as<std::int64_t>(), row[6].as<int>()};
      if (matches(code)) matched = true;
    }
    if (matched) {
      tx.exec_prepared("drop_codes", accountId);
      tx.exec_prepared("set_password", newPasswordHash, accountId);
    } else {
      for (const auto& row : r) tx.exec_prepared("count_try", row[0].as<std::int64_t>());
    }
    tx.commit();
    return matched ? ResetResult::Done : ResetResult::Wrong;
  });
}

void PostgresStorage::AddDeviceToken(const std::string& accountId, const std::string& tokenHash, std::int64_t nowMs,
                                     int keep) {
  WithConnection([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_prepared("add_token", tokenHash, accountId, nowMs);
    tx.exec_prepared("trim_tokens", accountId, std::int64_t{keep});
    tx.commit();
    return 0;
  });
}

std::optional<std::string> PostgresStorage::DeviceTokenAccount(const std::string& tokenHash) {
  return WithConnection([&](pqxx::connection& c) -> std::optional<std::string> {
    pqxx::read_transaction tx(c);
    const auto r = tx.exec_prepared("token_account", tokenHash);
    if (r.empty()) return std::nullopt;
    return r[0][0].as<std::string>();
  });
}

AddResult PostgresStorage::AddSportRecord(const CloudSportData& rec, const std::string& clientId,
                                         const std::vector<RateLimit>& quota) {
  return WithConnection([&](pqxx::connection& c) {
    AddResult result;
    const char* cid = clientId.empty() ? nullptr : clientId.c_str();
    try {
      pqxx::work tx(c);
      std::int64_t waitMs = 0;
      bool locked = false;
      for (const auto& l : quota) {
        if (l.count <= 0) continue;
        // Uploads of one account from every instance queue here, so none slips in between count and insert.
        if (!std::exchange(locked, true)) tx.exec_prepared("lock_uploads", kLockSpaceUploads, rec.userid);
        const auto r = tx.exec_prepared("quota_window", rec.userid, rec.createTime - l.windowMs,
                                        std::int64_t{l.count - 1});
        if (!r.empty()) waitMs = std::max(waitMs, r[0][0].as<std::int64_t>() + l.windowMs - rec.createTime);
      }
      if (waitMs > 0) {
        const auto found = cid ? tx.exec_prepared("find_record", rec.userid, clientId) : pqxx::result{};
        result = found.empty() ? AddResult{AddResult::Kind::OverQuota, {}, waitMs}
                               : AddResult{AddResult::Kind::Duplicate, RecordFromRow(found[0]), 0};
        tx.commit();
        return result;
      }
      const auto r = tx.exec_prepared("add_record", rec._id, rec.userid, rec.sportType, rec.gameType, rec.gameData,
                                      rec.sportData, rec.sportTime, rec.createTime, cid, rec.avgHeartRate,
                                      rec.maxHeartRate);
      if (r.affected_rows() == 1) {
        result.kind = AddResult::Kind::Stored;
        result.record = rec;
      } else if (cid) {
        const auto found = tx.exec_prepared("find_record", rec.userid, clientId);
        if (!found.empty()) {
          result.kind = AddResult::Kind::Duplicate;
          result.record = RecordFromRow(found[0]);
        }
      }
      tx.commit();
    } catch (const pqxx::foreign_key_violation&) {
      // The account was deleted between the existence check and the insert.
      result = AddResult{};
    }
    return result;
  });
}

VisitedRecords PostgresStorage::VisitSportRecords(const RecordQuery& q,
                                                 const std::function<void(const SportRecordView&)>& visit) {
  return WithConnection([&](pqxx::connection& c) {
    pqxx::read_transaction tx(c);
    // The newest limit + 1 rows, oldest first: one beyond the limit says the range holds more.
    const auto r = tx.exec_prepared("query_records", q.userId, q.sportType, q.startMs, q.endMs,
                                    static_cast<std::int64_t>(q.limit) + 1);
    VisitedRecords out;
    out.cut = static_cast<std::size_t>(r.size()) > q.limit;
    for (auto it = r.begin() + (out.cut ? 1 : 0); it != r.end(); ++it) {
      const auto& row = *it;
      SportRecordView v{Text(row[0]), Text(row[1]), Text(row[2]), Text(row[3]), row[4].as<std::int32_t>(),
                        row[5].as<std::int32_t>(), row[6].as<std::int32_t>(), row[7].as<std::int64_t>(),
                        std::nullopt, OptionalInt(row[9]), OptionalInt(row[10])};
      if (!row[8].is_null()) v.clientId = Text(row[8]);
      visit(v);
      ++out.count;
    }
    return out;
  });
}

}  // namespace server
