#pragma once
// The cloud functions themselves, independent of HTTP: a request body in, a status and JSON
// reply out. Account replies carry only the state words (and `_id`), never more detail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/Clock.h"
#include "server/Mailer.h"
#include "server/PasswordHasher.h"
#include "server/RateLimiter.h"
#include "server/ServerLog.h"
#include "server/Storage.h"

namespace server {

struct ServiceSettings {
  Argon2Params argon2 = Argon2Params::Owasp();
  // Per client address, within this process. Log-in and account deletion share one limit:
  // both check a password.
  RateLimit passwordChecksPerAddress{20, 60'000};
  RateLimit signInsPerAddress{30, 3'600'000};
  RateLimit codeRequestsPerAddress{10, 3'600'000};
  RateLimit resetsPerAddress{30, 3'600'000};
  // Per account, shared through the database by every instance.
  RateLimit codeRequestsPerAccount{5, 3'600'000};
  std::int64_t codeLifetimeMs = 10 * 60'000;
  int maxCodeTries = 5;
  std::size_t codeLength = 4;
  std::size_t maxQueryRows = 20'000;
  std::size_t maxJsonDepth = 16;
  std::string productName = "Brevantix";

  // All limits off; for tests that are not about limits.
  ServiceSettings& WithoutRateLimits();
};

struct Reply {
  int status = 200;
  nlohmann::ordered_json body;
  std::int64_t retryAfterSeconds = 0;
  std::string rawJson{};  // already-serialized JSON body; used instead of `body` when non-empty
};

class CloudService {
 public:
  CloudService(Storage& storage, Mailer& mailer, const Clock& clock, ServerLog& log,
               ServiceSettings settings = {});

  // path is one of the CloudFunPath function paths; any other path gives 404.
  Reply Handle(std::string_view path, std::string_view body, const std::string& clientAddress);

  Reply SignIn(std::string_view body, const std::string& clientAddress);
  Reply LogIn(std::string_view body, const std::string& clientAddress);
  Reply SignOut(std::string_view body, const std::string& clientAddress);
  Reply SendRetrievalCode(std::string_view body, const std::string& clientAddress);
  Reply RetrievalPassward(std::string_view body, const std::string& clientAddress);
  Reply AddSportData(std::string_view body);
  Reply GetSportData(std::string_view body);

  const ServiceSettings& Settings() const { return settings_; }

 private:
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
};

}  // namespace server
