#pragma once
// The cloud functions themselves, independent of HTTP: a request body in, a status and JSON
// reply out. Account replies carry only the state words (and `_id`), never more detail.
#include <cstddef>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Clock.h"
#include "server/Mailer.h"
#include "server/PasswordHasher.h"
#include "server/RateLimiter.h"
#include "server/ServerLog.h"
#include "server/ServerMetrics.h"
#include "server/Storage.h"

namespace server {

struct ServiceSettings {
  Argon2Params argon2 = Argon2Params::Owasp();
  // Per client address. With a database that several instances share (PostgreSQL) the counts
  // live in it; with SQLite in this process. Log-in and account deletion share one limit: both
  // check a password.
  RateLimit passwordChecksPerAddress{20, 60'000};
  RateLimit signInsPerAddress{30, 3'600'000};
  RateLimit codeRequestsPerAddress{10, 3'600'000};
  RateLimit resetsPerAddress{30, 3'600'000};
  // Per user name, in the database, so guesses spread over many addresses are held back too.
  // Failed password checks (log-in, deletion) and failed resets, in tiers: each fuller tier
  // holds the name back longer.
  std::vector<RateLimit> passwordFailuresPerName{{5, 60'000}, {10, 15 * 60'000}, {20, 3'600'000}};
  std::vector<RateLimit> resetFailuresPerName{{5, 15 * 60'000}, {10, 3'600'000}};
  // Reset-code requests per account: those naming the bound address and those naming another
  // are counted apart, so someone who knows only the user name cannot block the user's reset.
  RateLimit codeRequestsPerAccount{5, 3'600'000};
  RateLimit wrongEmailCodeRequestsPerAccount{5, 3'600'000};
  std::int64_t codeLifetimeMs = 10 * 60'000;
  int maxCodeTries = 5;
  std::size_t codeLength = 4;
  std::size_t maxQueryRows = 20'000;
  std::size_t maxJsonDepth = 16;
  std::string productName = "Brevantix";
  // Counted into when given; must outlive the service.
  ServerMetrics* metrics = nullptr;

  // All limits off; for tests that are not about limits.
  ServiceSettings& WithoutRateLimits();
};

struct Reply {
  Reply() = default;
  Reply(int status_, nlohmann::ordered_json body_, std::int64_t retryAfterSeconds_ = 0, std::string rawJson_ = {})
      : status(status_), body(std::move(body_)), retryAfterSeconds(retryAfterSeconds_), rawJson(std::move(rawJson_)) {}

  int status = 200;
  nlohmann::ordered_json body;
  std::int64_t retryAfterSeconds = 0;
  std::string rawJson;  // already-serialized JSON body; used instead of `body` when non-empty
  // For the request log and the metrics: "rate_limit:KIND" or "storage:CAUSE" when a limit or
  // the database refused the request; empty otherwise.
  std::string cause;
};

class CloudService {
 public:
  CloudService(Storage& storage, Mailer& mailer, const Clock& clock, ServerLog& log,
               ServiceSettings settings = {});
  ~CloudService();
  CloudService(const CloudService&) = delete;
  CloudService& operator=(const CloudService&) = delete;

  // path is one of the CloudFunPath function paths, or "/readyz"; any other path gives 404.
  Reply Handle(std::string_view path, std::string_view body, const std::string& clientAddress);

  Reply SignIn(std::string_view body, const std::string& clientAddress);
  Reply LogIn(std::string_view body, const std::string& clientAddress);
  Reply SignOut(std::string_view body, const std::string& clientAddress);
  Reply SendRetrievalCode(std::string_view body, const std::string& clientAddress);
  Reply RetrievalPassward(std::string_view body, const std::string& clientAddress);
  Reply AddSportData(std::string_view body);
  Reply GetSportData(std::string_view body);
  // 200 while the storage can take writes, else 503 with the cause.
  Reply Ready();

  const ServiceSettings& Settings() const { return settings_; }

 private:
  // True when the address may go on; else retryAfterSeconds says when it may.
  bool AllowAddress(RateLimiter& local, const char* kind, const RateLimit& limit, const std::string& address,
                    std::int64_t& retryAfterSeconds);
  // Seconds the key is held back by the failures counted under it; 0 when it is free.
  std::int64_t HeldFor(const std::string& key, const std::vector<RateLimit>& tiers);
  void CountFailure(const std::string& key, const std::vector<RateLimit>& tiers);
  // Now and then drops counted events older than every window, so keys never seen again (other
  // addresses, guessed names) do not pile up in the database.
  void PruneAttempts();
  // Counts one code request of the kind; false (with the wait) when the kind is used up.
  bool TakeCodeRequest(const std::string& key, const RateLimit& limit, std::int64_t& retryAfterSeconds);
  void CountStorageError(const StorageError& e);
  std::string CodeHash(const std::string& accountId, const std::string& code, const std::string& saltHex) const;

  Storage& storage_;
  Mailer& mailer_;
  const Clock& clock_;
  ServerLog& log_;
  ServiceSettings settings_;
  PasswordHasher hasher_;
  RateLimiter passwordChecks_;
  RateLimiter signIns_;
  RateLimiter codeRequests_;
  RateLimiter resets_;
  std::int64_t longestWindowMs_ = 0;
  std::atomic<std::int64_t> lastPruneMs_{0};
  std::atomic<bool> bigReplies_{false};
  std::mutex stopMutex_;
  std::condition_variable stopRequested_;
  bool stopping_ = false;
  std::thread housekeeper_;
};

}  // namespace server
