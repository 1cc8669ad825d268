#pragma once
// The cloud functions themselves, independent of HTTP: a request body in, a status and JSON
// reply out. Account replies carry only the state words (and `_id`), never more detail.
#include <cstddef>
#include <atomic>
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
  // Per client address (an IPv6 address per network of ipv6PrefixBits). With a database that
  // several instances share (PostgreSQL) the counts live in it; with SQLite in this process.
  // Log-in and account deletion share one limit: both check a password.
  RateLimit passwordChecksPerAddress{20, 60'000};
  RateLimit signInsPerAddress{30, 3'600'000};
  RateLimit codeRequestsPerAddress{10, 3'600'000};
  RateLimit resetsPerAddress{30, 3'600'000};
  int ipv6PrefixBits = 64;
  // Addresses each in-process limit keeps windows for; past it the oldest windows are dropped.
  std::size_t addressesTracked = RateLimiter::kDefaultMaxKeys;
  // Per user name, in the database, so guesses spread over many addresses are held back too.
  // Each password check (log-in, deletion) and reset is counted before its hash and taken back
  // when it succeeds, so parallel guesses cannot overshoot; the tiers hold the name back longer
  // and longer. They apply to strangers only: a client showing a device token of the account
  // counts under its token, so a flood of guesses never keeps the owner out, and a successful
  // reset lifts the name's holds.
  std::vector<RateLimit> passwordFailuresPerName{{5, 60'000}, {10, 15 * 60'000}, {20, 3'600'000}};
  std::vector<RateLimit> passwordFailuresPerDevice{{10, 15 * 60'000}, {30, 3'600'000}};
  std::vector<RateLimit> resetFailuresPerName{{5, 15 * 60'000}, {10, 3'600'000}};
  // Resets naming another e-mail address than the bound one count apart, so someone who knows
  // only the user name cannot hold back the user's own reset.
  std::vector<RateLimit> wrongEmailResetsPerName{{5, 15 * 60'000}, {10, 3'600'000}};
  // Reset-code requests per account: those naming the bound address and those naming another
  // are counted apart for the same reason.
  RateLimit codeRequestsPerAccount{5, 3'600'000};
  RateLimit wrongEmailCodeRequestsPerAccount{5, 3'600'000};
  int deviceTokensPerAccount = 10;
  // Uploads per account, by the records' server time; beyond them 429 with Retry-After, which
  // the app's outbox waits out. A repeated upload (same clientId) is answered as before.
  std::vector<RateLimit> uploadsPerAccount{{60, 60'000}, {2'000, 24 * 3'600'000}};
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
  // True once after replies big enough that the program may want to hand freed memory back.
  bool TakeBigReplies();

 private:
  // True when the address may go on; else retryAfterSeconds says when it may.
  bool AllowAddress(RateLimiter& local, const char* kind, const RateLimit& limit, const std::string& address,
                    std::int64_t& retryAfterSeconds);
  // Counts one attempt under key before the costly check it guards; false (with the wait) when
  // a tier is full. atMs identifies the attempt for Release().
  bool Reserve(const std::string& key, const std::vector<RateLimit>& tiers, std::int64_t& atMs,
               std::int64_t& retryAfterSeconds);
  // Takes a reserved attempt back: the check succeeded.
  void Release(const std::string& key, const std::vector<RateLimit>& tiers, std::int64_t atMs);
  // Now and then drops counted events older than every window, so keys never seen again (other
  // addresses, guessed names) do not pile up in the database.
  void PruneAttempts();
  // Counts one code request of the kind; false (with the wait) when the kind is used up.
  bool TakeCodeRequest(const std::string& key, const RateLimit& limit, std::int64_t& retryAfterSeconds);
  void CountStorageError(const StorageError& e);
  // The hash of a device token the request carries when it belongs to the account; else "".
  std::string KnownDevice(const nlohmann::json& request, const std::string& accountId);
  // A new device token for the account ("" when it could not be stored).
  std::string IssueDeviceToken(const std::string& accountId);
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
};

}  // namespace server
