#include "server/CloudService.h"

#include <sodium.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "wire/CloudRecords.h"
#include "server/InputRules.h"
#include "server/RequestJson.h"
#include "server/SecureRandom.h"
#include "server/TrustedProxies.h"

namespace server {

namespace {

// ReadUserRequest checks these members for type before the record is built; a new account field
// needs its name here too, or its type goes unchecked.
constexpr const char* kUserFields[] = {"_id", "userName", "phoneNumber", "password", "email", "retrievalCode"};

nlohmann::ordered_json StateReply(const char* state, const std::string& id = {}) {
  return CloudCallBackLogInData{state, id}.ToJson();
}

// Refusals also travel with status 200: the verdict is in the state word, and error statuses are
// left to rate limits, unknown paths and server failures.
Reply StateOnly(const char* state, const std::string& id = {}) { return Reply{200, StateReply(state, id), 0, {}}; }

Reply Limited(const char* failWord, std::int64_t retryAfterSeconds, const std::string& kind) {
  auto body = StateReply(failWord);
  body["error"] = "rate_limited";
  Reply reply{429, std::move(body), std::max<std::int64_t>(1, retryAfterSeconds), {}};
  reply.cause = "rate_limit:" + kind;
  return reply;
}

std::int64_t WaitSeconds(std::int64_t ms) { return std::max<std::int64_t>(1, (ms + 999) / 1000); }

// Account requests: the body must be an object whose record members, where present, are texts.
// A user name with control characters can never exist; refusing it here also keeps a NUL from
// reaching a database client that would cut the name short there.
struct UserRequest {
  CloudUserData data;
  nlohmann::json json;
};

std::optional<UserRequest> ReadUserRequest(std::string_view body, std::size_t maxDepth) {
  auto j = RequestJson::ParseObject(body, maxDepth);
  if (!j) return std::nullopt;
  for (const char* key : kUserFields)
    if (!RequestJson::TextsOrAbsent(*j, {key})) return std::nullopt;
  auto req = CloudUserData::FromJson(*j);
  if (!InputRules::Printable(req.userName)) return std::nullopt;
  return UserRequest{std::move(req), std::move(*j)};
}

// Optional member after the six of an account request, and of a successful log-in's reply.
constexpr const char* kDeviceToken = "deviceToken";
constexpr std::size_t kDeviceTokenBytes = 32;
// Optional member of a records reply that holds fewer records than the range.
constexpr const char* kCutMember = "truncated";

bool Active(const std::vector<RateLimit>& tiers) {
  for (const auto& t : tiers)
    if (t.count > 0) return true;
  return false;
}

std::string TokenHash(std::string_view token) {
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[sizeof out * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

// Lets a reset code typed in lower case hash like the same code in upper case. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Reply DataFail(const char* state, const char* error) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  // A failed query starts from an empty result record, so its reply has the usual members beside
  // state and error. The comparison goes through string_view to compare the text rather than the
  // pointers.
  if (std::string_view(state) == E_CloudDataState::get_fail) {
    body = CloudSportDataBack{}.ToJson();
  }
  body["state"] = state;
  body["error"] = error;
  return Reply{200, std::move(body), 0, {}};
}

}  // namespace

ServiceSettings& ServiceSettings::WithoutRateLimits() {
  passwordChecksPerAddress = signInsPerAddress = codeRequestsPerAddress = resetsPerAddress =
      codeRequestsPerAccount = wrongEmailCodeRequestsPerAccount = RateLimit{};
  passwordFailuresPerName.clear();
  passwordFailuresPerDevice.clear();
  resetFailuresPerName.clear();
  wrongEmailResetsPerName.clear();
  uploadsPerAccount.clear();
  return *this;
}

bool CloudService::AllowAddress(RateLimiter& local, const char* kind, const RateLimit& limit,
                                const std::string& address, std::int64_t& retryAfterSeconds) {
  if (limit.count <= 0) return true;
  std::string group = TrustedProxies::AddressGroup(address, settings_.ipv6PrefixBits);
  if (group.empty()) group = address;
  if (!storage_.SharedByInstances()) {
    if (local.Allow(group)) return true;
    retryAfterSeconds = std::max<std::int64_t>(1, local.RetryAfterSeconds(group));
    return false;
  }
  const auto taken = storage_.TakeAttempt(std::string("addr:") + kind + ":" + group, clock_.NowMs(), {limit});
  if (taken.taken) return true;
  retryAfterSeconds = WaitSeconds(taken.retryAfterMs);
  return false;
}

bool CloudService::Reserve(const std::string& key, const std::vector<RateLimit>& tiers, std::int64_t& atMs,
                           std::int64_t& retryAfterSeconds) {
  atMs = clock_.NowMs();
  if (!Active(tiers)) return true;
  const auto taken = storage_.TakeAttempt(key, atMs, tiers);
  if (taken.taken) return true;
  retryAfterSeconds = WaitSeconds(taken.retryAfterMs);
  return false;
}

void CloudService::Release(const std::string& key, const std::vector<RateLimit>& tiers, std::int64_t atMs) {
  if (!Active(tiers)) return;
  try {
    storage_.ReleaseAttempt(key, atMs);
  } catch (const StorageError& e) {
    CountStorageError(e);
    // The success stands; the attempt merely stays counted.
    log_.Warning(std::string("could not take back a counted attempt: ") + e.what());
  }
}

bool CloudService::TakeCodeRequest(const std::string& key, const RateLimit& limit, std::int64_t& retryAfterSeconds) {
  if (limit.count <= 0) return true;
  const auto taken = storage_.TakeAttempt(key, clock_.NowMs(), {limit});
  if (taken.taken) return true;
  retryAfterSeconds = WaitSeconds(taken.retryAfterMs);
  return false;
}

std::string CloudService::KnownDevice(const nlohmann::json& request, const std::string& accountId) {
  std::string token;
  wire::Read(request, kDeviceToken, token);
  if (token.size() != 2 * kDeviceTokenBytes) return {};
  const std::string hash = TokenHash(token);
  const auto owner = storage_.DeviceTokenAccount(hash);
  return owner && *owner == accountId ? hash : std::string();
}

std::string CloudService::IssueDeviceToken(const std::string& accountId) {
  const std::string token = SecureRandom::Hex(kDeviceTokenBytes);
  try {
    storage_.AddDeviceToken(accountId, TokenHash(token), clock_.NowMs(), settings_.deviceTokensPerAccount);
  } catch (const StorageError& e) {
    CountStorageError(e);
    // The log-in stands; the client simply has no token this time.
    log_.Warning(std::string("could not store a device token: ") + e.what());
    return {};
  }
  return token;
}

CloudService::CloudService(Storage& storage, Mailer& mailer, const Clock& clock, ServerLog& log,
                           ServiceSettings settings)
    : storage_(storage),
      mailer_(mailer),
      clock_(clock),
      log_(log),
      settings_(std::move(settings)),
      hasher_(settings_.argon2, settings_.metrics),
      passwordChecks_(clock, settings_.passwordChecksPerAddress, settings_.addressesTracked, &log),
      signIns_(clock, settings_.signInsPerAddress, settings_.addressesTracked, &log),
      codeRequests_(clock, settings_.codeRequestsPerAddress, settings_.addressesTracked, &log),
      resets_(clock, settings_.resetsPerAddress, settings_.addressesTracked, &log) {
  for (const RateLimit& l : {settings_.passwordChecksPerAddress, settings_.signInsPerAddress, settings_.codeRequestsPerAddress,
                             settings_.resetsPerAddress, settings_.codeRequestsPerAccount,
                             settings_.wrongEmailCodeRequestsPerAccount})
    longestWindowMs_ = std::max(longestWindowMs_, l.windowMs);
  for (const auto* tiers : {&settings_.passwordFailuresPerName, &settings_.passwordFailuresPerDevice,
                            &settings_.resetFailuresPerName, &settings_.wrongEmailResetsPerName})
    for (const RateLimit& l : *tiers) longestWindowMs_ = std::max(longestWindowMs_, l.windowMs);
  lastPruneMs_ = clock_.NowMs();
}

CloudService::~CloudService() = default;

bool CloudService::TakeBigReplies() { return bigReplies_.exchange(false, std::memory_order_relaxed); }

void CloudService::PruneAttempts() {
  constexpr std::int64_t kEveryMs = 10 * 60'000;
  const std::int64_t now = clock_.NowMs();
  std::int64_t last = lastPruneMs_.load();
  if (now - last < kEveryMs || !lastPruneMs_.compare_exchange_strong(last, now)) return;
  try {
    storage_.PruneAttempts(now - std::max(longestWindowMs_, kEveryMs));
  } catch (const StorageError& e) {
    CountStorageError(e);
    log_.Warning(std::string("could not drop old rate-limit counts: ") + e.what());
  }
}

namespace {

// The word a caller of the function acts on when it did not succeed; empty for unknown paths.
const char* FailWord(std::string_view path) {
  // Handle answers 404 for a path without a word here, so a new function needs an entry in this
  // list as well as in Handle's dispatch.
  if (path == CloudFunPath::gameSignIn) return E_LogInState::signin_fail;
  if (path == CloudFunPath::gameLogIn) return E_LogInState::login_fail;
  if (path == CloudFunPath::gameSignOut) return E_LogInState::signout_password_error;
  if (path == CloudFunPath::gameSendRetrievalCode) return E_LogInState::send_fail;
  if (path == CloudFunPath::gameRetrievalPassward) return E_LogInState::reset_fail;
  if (path == CloudFunPath::gameAddSportData) return E_CloudDataState::add_fail;
  if (path == CloudFunPath::gameGetSportData) return E_CloudDataState::get_fail;
  return "";
}

// A server-side failure still answers in the function's own reply shape, so every caller finds
// its state word; the status stays an error so no client mistakes it for a verdict.
Reply Failure(std::string_view path, int status, const char* error, std::int64_t retryAfterSeconds) {
  const char* word = FailWord(path);
  Reply reply;
  // The start of the word selects the reply shape: add_ and get_ belong to the record functions,
  // the rest to the account functions. A new record function needs a word with one of these
  // beginnings.
  if (std::string_view(word).rfind("add_", 0) == 0 || std::string_view(word).rfind("get_", 0) == 0) {
    reply = DataFail(word, error);
  } else {
    reply.body = StateReply(word);
    reply.body["error"] = error;
  }
  // Replaces the 200 that DataFail or the default Reply carries.
  reply.status = status;
  reply.retryAfterSeconds = retryAfterSeconds;
  return reply;
}

}  // namespace

void CloudService::CountStorageError(const StorageError& e) {
  if (settings_.metrics) settings_.metrics->StorageError(e.Cause());
}

Reply CloudService::Ready() {
  const StorageHealth health = storage_.Health();
  if (health.writable) return Reply{200, {{"status", "ready"}}, 0, {}};
  Reply reply{503, {{"status", "not_ready"}, {"cause", health.cause}}, 5, {}};
  reply.cause = "storage:" + health.cause;
  return reply;
}

Reply CloudService::Handle(std::string_view path, std::string_view body, const std::string& clientAddress) {
  if (path == "/readyz") return Ready();
  if (FailWord(path)[0] == '\0') return Reply{404, {{"error", "not_found"}}, 0, {}};
  PruneAttempts();
  try {
    if (path == CloudFunPath::gameSignIn) return SignIn(body, clientAddress);
    if (path == CloudFunPath::gameLogIn) return LogIn(body, clientAddress);
    if (path == CloudFunPath::gameSignOut) return SignOut(body, clientAddress);
    if (path == CloudFunPath::gameSendRetrievalCode) return SendRetrievalCode(body, clientAddress);
    if (path == CloudFunPath::gameRetrievalPassward) return RetrievalPassward(body, clientAddress);
    if (path == CloudFunPath::gameAddSportData) return AddSportData(body);
    if (path == CloudFunPath::gameGetSportData) return GetSportData(body);
    return Reply{404, {{"error", "not_found"}}, 0, {}};
  } catch (const StorageError& e) {
    log_.Error(std::string(path) + ": database unavailable: " + e.what());
    CountStorageError(e);
    Reply reply = Failure(path, 503, "storage_unavailable", 5);
    reply.cause = "storage:" + e.Cause();
    return reply;
  } catch (const std::exception& e) {
    log_.Error(std::string(path) + ": internal error: " + e.what());
    return Failure(path, 500, "internal_error", 0);
  }
}

Reply CloudService::SignIn(std::string_view body, const std::string& clientAddress) {
  std::int64_t wait = 0;
  if (!AllowAddress(signIns_, "signin", settings_.signInsPerAddress, clientAddress, wait))
    return Limited(E_LogInState::signin_fail, wait, "address:signin");
  const auto parsed = ReadUserRequest(body, settings_.maxJsonDepth);
  if (!parsed) return StateOnly(E_LogInState::signin_fail);
  const auto& req = parsed->data;
  if (!InputRules::UserName(req.userName) || !InputRules::Password(req.password) ||
      (!req.email.empty() && !InputRules::Email(req.email)))
    return StateOnly(E_LogInState::signin_fail);
  server::Account account{SecureRandom::Hex(16), req.userName, hasher_.Hash(req.password), req.email,
                          clock_.NowMs()};
  if (!storage_.CreateAccount(account)) return StateOnly(E_LogInState::signin_fail);
  log_.Info("account " + InputRules::ForLog(account.userName) + " created");
  return StateOnly(E_LogInState::signin_success, account.id);
}

Reply CloudService::LogIn(std::string_view body, const std::string& clientAddress) {
  // A name no account can have is refused before anything is counted or stored under it.
  const auto parsed = ReadUserRequest(body, settings_.maxJsonDepth);
  if (!parsed || !InputRules::UserName(parsed->data.userName) ||
      parsed->data.password.size() > InputRules::kMaxPasswordBytes)
    return StateOnly(E_LogInState::login_fail);
  const auto& req = parsed->data;
  std::int64_t wait = 0;
  if (!AllowAddress(passwordChecks_, "password", settings_.passwordChecksPerAddress, clientAddress, wait)) {
    log_.Warning("log-in attempts from " + clientAddress + " are being rate limited");
    return Limited(E_LogInState::login_fail, wait, "address:password");
  }
  const auto account = storage_.FindAccountByName(req.userName);
  const std::string device = account ? KnownDevice(parsed->json, account->id) : std::string();
  const std::string key = device.empty() ? "password:" + req.userName : "password-device:" + device;
  const auto& tiers = device.empty() ? settings_.passwordFailuresPerName : settings_.passwordFailuresPerDevice;
  std::int64_t atMs = 0;
  if (!Reserve(key, tiers, atMs, wait)) {
    log_.Warning("log-ins as " + InputRules::ForLog(req.userName) + " are held back after failed passwords" +
                 (device.empty() ? "" : " (from a known device)"));
    return Limited(E_LogInState::login_fail, wait, device.empty() ? "name:password" : "device:password");
  }
  // A failure leaves the reserved attempt counted.
  if (!account) {
    hasher_.VerifyDummy(req.password);
    return StateOnly(E_LogInState::login_fail);
  }
  if (!hasher_.Verify(account->passwordHash, req.password)) return StateOnly(E_LogInState::login_fail);
  Release(key, tiers, atMs);
  if (hasher_.NeedsRehash(account->passwordHash)) {
    try {
      storage_.SetPasswordHash(account->id, hasher_.Hash(req.password));
    } catch (const StorageError& e) {
      CountStorageError(e);
      log_.Warning(std::string("could not upgrade a password hash: ") + e.what());
    }
  }
  std::string token;
  wire::Read(parsed->json, kDeviceToken, token);
  if (device.empty()) token = IssueDeviceToken(account->id);
  auto reply = StateOnly(E_LogInState::login_success, account->id);
  if (!token.empty()) reply.body[kDeviceToken] = token;
  return reply;
}

Reply CloudService::SignOut(std::string_view body, const std::string& clientAddress) {
  const auto parsed = ReadUserRequest(body, settings_.maxJsonDepth);
  if (!parsed || parsed->data.password.size() > InputRules::kMaxPasswordBytes)
    return StateOnly(E_LogInState::signout_password_error);
  const auto& req = parsed->data;
  if (!InputRules::UserName(req.userName)) return StateOnly(E_LogInState::signout_no_user);
  std::int64_t wait = 0;
  if (!AllowAddress(passwordChecks_, "password", settings_.passwordChecksPerAddress, clientAddress, wait))
    return Limited(E_LogInState::signout_password_error, wait, "address:password");
  const auto account = storage_.FindAccountByName(req.userName);
  if (!account) {
    hasher_.VerifyDummy(req.password);
    return StateOnly(E_LogInState::signout_no_user);
  }
  const std::string device = KnownDevice(parsed->json, account->id);
  const std::string key = device.empty() ? "password:" + req.userName : "password-device:" + device;
  const auto& tiers = device.empty() ? settings_.passwordFailuresPerName : settings_.passwordFailuresPerDevice;
  std::int64_t atMs = 0;
  if (!Reserve(key, tiers, atMs, wait))
    return Limited(E_LogInState::signout_password_error, wait, device.empty() ? "name:password" : "device:password");
  if (!hasher_.Verify(account->passwordHash, req.password)) return StateOnly(E_LogInState::signout_password_error);
  Release(key, tiers, atMs);
  if (!storage_.DeleteAccount(account->id)) return StateOnly(E_LogInState::signout_no_user);
  log_.Info("account " + InputRules::ForLog(account->userName) + " deleted with its records");
  return StateOnly(E_LogInState::signout_success);
}

// Keyed BLAKE2b over "accountId:code" with the decoded salt as key, as 64 hex digits. The account
// id in the message makes the same code hash differently for another account. An empty result
// means the salt was not hex, or was shorter than 16 or longer than 32 bytes; callers must treat
// that as no match.
std::string CloudService::CodeHash(const std::string& accountId, const std::string& code,
                                   const std::string& saltHex) const {
  unsigned char key[crypto_generichash_KEYBYTES];
  std::size_t keyLen = 0;
  if (sodium_hex2bin(key, sizeof key, saltHex.data(), saltHex.size(), nullptr, &keyLen, nullptr) != 0 ||
      keyLen < crypto_generichash_KEYBYTES_MIN)
    return {};
  const std::string message = accountId + ":" + code;
  unsigned char out[32];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(message.data()), message.size(), key,
                     keyLen);
  // Two digits for each of the 32 bytes plus the closing NUL that sodium_bin2hex writes, 65 in
  // all.
  char hex[sizeof out * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, out, sizeof out);
  return hex;
}

Reply CloudService::SendRetrievalCode(std::string_view body, const std::string& clientAddress) {
  const auto parsed = ReadUserRequest(body, settings_.maxJsonDepth);
  if (!parsed) return StateOnly(E_LogInState::send_fail);
  const auto* req = &parsed->data;
  if (!InputRules::UserName(req->userName)) return StateOnly(E_LogInState::no_user);
  std::int64_t wait = 0;
  if (!AllowAddress(codeRequests_, "code", settings_.codeRequestsPerAddress, clientAddress, wait))
    return Limited(E_LogInState::send_fail, wait, "address:code");
  // One password hash and one counted request on every path, so how long the answer takes does
  // not tell whether the e-mail address is the one bound to the account.
  hasher_.VerifyDummy(req->email);
  const auto account = storage_.FindAccountByName(req->userName);
  if (!account) {
    TakeCodeRequest("code-unknown:" + req->userName, settings_.wrongEmailCodeRequestsPerAccount, wait);
    return StateOnly(E_LogInState::no_user);
  }
  const bool matches = !account->email.empty() && InputRules::SameEmail(account->email, req->email);
  if (!TakeCodeRequest((matches ? "code:" : "code-wrong:") + account->id,
                       matches ? settings_.codeRequestsPerAccount : settings_.wrongEmailCodeRequestsPerAccount, wait)) {
    log_.Warning("reset codes for " + InputRules::ForLog(account->userName) + " are being rate limited" +
                 (matches ? "" : " (requests naming another e-mail address)"));
    return Limited(E_LogInState::send_fail, wait, matches ? "account:code" : "account:code_other_address");
  }
  if (!matches) {
    log_.Info("reset code for " + InputRules::ForLog(account->userName) +
              (account->email.empty() ? " refused: no e-mail address is bound" : " refused: e-mail does not match"));
    return StateOnly(E_LogInState::send_fail);
  }

  const std::string code = SecureRandom::Code(settings_.codeLength);
  ResetCode stored;
  stored.accountId = account->id;
  stored.salt = SecureRandom::Hex(16);
  stored.codeHash = CodeHash(account->id, code, stored.salt);
  stored.createdMs = clock_.NowMs();
  stored.expiresMs = stored.createdMs + settings_.codeLifetimeMs;
  // The account's earlier code stays valid until this one has gone out.
  const std::int64_t codeId = storage_.StoreResetCode(stored);

  MailMessage message;
  message.to = account->email;
  message.subject = settings_.productName + " password reset code";
  message.body = "Your " + settings_.productName + " password reset code is: " + code + "\n\n" +
                 "It can be used once, within " + std::to_string(settings_.codeLifetimeMs / 60'000) +
                 " minutes. If you did not ask for it, ignore this message; your password stays as it is.\n";
  const MailResult sent = mailer_.Send(message);
  if (!sent.ok) {
    storage_.DeleteResetCode(codeId);
    log_.Error("reset code for " + InputRules::ForLog(account->userName) + " not sent: " + sent.error);
    return StateOnly(E_LogInState::send_fail);
  }
  storage_.KeepOnlyResetCode(account->id, codeId);
  log_.Info("reset code for " + InputRules::ForLog(account->userName) + " sent via " + sent.where);
  return StateOnly(E_LogInState::send_success);
}

Reply CloudService::RetrievalPassward(std::string_view body, const std::string& clientAddress) {
  const auto parsed = ReadUserRequest(body, settings_.maxJsonDepth);
  if (!parsed || !InputRules::UserName(parsed->data.userName)) return StateOnly(E_LogInState::reset_fail);
  const auto& req = parsed->data;
  // A password the app's own log-in form would refuse would lock the user out.
  if (!InputRules::Password(req.password)) return StateOnly(E_LogInState::reset_fail);
  std::int64_t wait = 0;
  if (!AllowAddress(resets_, "reset", settings_.resetsPerAddress, clientAddress, wait))
    return Limited(E_LogInState::reset_fail, wait, "address:reset");
  const auto account = storage_.FindAccountByName(req.userName);
  const bool boundEmail = account && !account->email.empty() && InputRules::SameEmail(account->email, req.email);
  const std::string key = (boundEmail ? "reset:" : "reset-wrong-email:") + req.userName;
  const auto& tiers = boundEmail ? settings_.resetFailuresPerName : settings_.wrongEmailResetsPerName;
  std::int64_t atMs = 0;
  if (!Reserve(key, tiers, atMs, wait)) {
    log_.Warning("resets of " + InputRules::ForLog(req.userName) + " are held back after failed tries" +
                 (boundEmail ? "" : " (naming another e-mail address)"));
    return Limited(E_LogInState::reset_fail, wait, boundEmail ? "name:reset" : "name:reset_other_address");
  }
  // Every path that gets this far pays for a hash, so the timing tells nothing about the user
  // name or the e-mail address. A failure leaves the reserved attempt counted.
  const std::string newHash = hasher_.Hash(req.password);
  if (!boundEmail) return StateOnly(E_LogInState::reset_fail);
  const std::string code = Upper(req.retrievalCode);
  const auto result = storage_.UseResetCode(
      account->id, clock_.NowMs(), settings_.maxCodeTries,
      [&](const ResetCode& stored) {
        const std::string hash = CodeHash(account->id, code, stored.salt);
        return !hash.empty() && hash.size() == stored.codeHash.size() &&
               sodium_memcmp(hash.data(), stored.codeHash.data(), hash.size()) == 0;
      },
      newHash);
  if (result != ResetResult::Done) return StateOnly(E_LogInState::reset_fail);
  // The owner proved the mailbox: whatever strangers' guesses held the name back is lifted.
  for (const char* prefix : {"password:", "reset:", "reset-wrong-email:"}) {
    try {
      storage_.ClearAttempts(prefix + req.userName);
    } catch (const StorageError& e) {
      CountStorageError(e);
      log_.Warning(std::string("could not lift the holds on a name: ") + e.what());
    }
  }
  log_.Info("password of " + InputRules::ForLog(account->userName) + " reset with an e-mailed code");
  return StateOnly(E_LogInState::reset_success);
}

Reply CloudService::AddSportData(std::string_view body) {
  const auto j = RequestJson::ParseObject(body, settings_.maxJsonDepth);
  if (!j || !RequestJson::TextsOrAbsent(*j, {"userid", "sportType", "gameType", "clientId"}) ||
      !RequestJson::Int32sOrAbsent(*j, {"gameData", "sportData", "sportTime"}))
    return DataFail(E_CloudDataState::add_fail, "invalid_record");
  CloudSportData rec = CloudSportData::FromJson(*j);
  std::string clientId;
  wire::Read(*j, "clientId", clientId);
  if (!InputRules::Word(rec.sportType, InputRules::kMaxWordBytes) ||
      !InputRules::Word(rec.gameType, InputRules::kMaxWordBytes) ||
      !InputRules::Word(clientId, InputRules::kMaxClientIdBytes))
    return DataFail(E_CloudDataState::add_fail, "invalid_record");
  if (rec.userid.empty() || !InputRules::Word(rec.userid, InputRules::kMaxWordBytes))
    return DataFail(E_CloudDataState::add_fail, "unknown_user");
  rec._id = SecureRandom::Hex(16);
  rec.createTime = clock_.NowMs();
  rec.clientId = clientId.empty() ? std::nullopt : std::optional<std::string>(clientId);
  // A heart rate no person has is left out rather than refusing the play it came with.
  for (auto* hr : {&rec.avgHeartRate, &rec.maxHeartRate})
    if (*hr && (**hr < InputRules::kMinHeartRate || **hr > InputRules::kMaxHeartRate)) hr->reset();
  const AddResult added = storage_.AddSportRecord(rec, clientId, settings_.uploadsPerAccount);
  if (added.kind == AddResult::Kind::UnknownUser) return DataFail(E_CloudDataState::add_fail, "unknown_user");
  if (added.kind == AddResult::Kind::OverQuota) {
    auto reply = DataFail(E_CloudDataState::add_fail, "rate_limited");
    reply.status = 429;
    reply.retryAfterSeconds = WaitSeconds(added.retryAfterMs);
    return reply;
  }
  if (added.kind == AddResult::Kind::Stored && settings_.metrics) settings_.metrics->RecordStored();
  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["state"] = E_CloudDataState::add_success;
  const auto stored = added.record.ToJson();
  for (const auto& [key, value] : stored.items()) reply[key] = value;
  if (!clientId.empty()) reply["clientId"] = clientId;
  return Reply{200, std::move(reply), 0, {}};
}

Reply CloudService::GetSportData(std::string_view body) {
  const auto j = RequestJson::ParseObject(body, settings_.maxJsonDepth);
  if (!j || !RequestJson::TextsOrAbsent(*j, {"userid", "sportType", "timeRange"}) ||
      !RequestJson::Int64sOrAbsent(*j, {"startTime", "endTime"}))
    return DataFail(E_CloudDataState::get_fail, "invalid_request");
  const CloudGetData req = CloudGetData::FromJson(*j);
  // Written straight from the rows: building a JSON tree for a year of records cost several times the
  // query itself.
  std::string data;
  VisitedRecords visited;
  if (!req.userid.empty() && req.startTime <= req.endTime && InputRules::Printable(req.userid) &&
      InputRules::Printable(req.sportType)) {
    visited = storage_.VisitSportRecords(
        RecordQuery{req.userid, req.sportType, req.startTime, req.endTime, settings_.maxQueryRows},
        [&](const SportRecordView& r) {
          if (data.empty()) data.reserve(4096);
          else data += ',';
          wire::Append(data, r);
        });
  }
  const auto count = static_cast<std::int32_t>(visited.count);
  Reply reply;
  reply.rawJson.reserve(data.size() + 40);
  wire::Append(reply.rawJson, wire::SportRecordList<wire::RawList>{count, wire::RawList{data}});
  if (visited.cut) {
    // An extra member after the list, which peers may ignore: the oldest records of the range
    // were left out, so sums over this list fall short.
    reply.rawJson.pop_back();
    reply.rawJson += std::string(",\"") + kCutMember + "\":true}";
  }
  if (data.size() > 256 * 1024) bigReplies_.store(true, std::memory_order_relaxed);
  return reply;
}

}  // namespace server
