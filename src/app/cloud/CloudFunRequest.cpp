#include "app/cloud/CloudFunRequest.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "wire/CloudRecords.h"
#include "app/framework/Settings.h"
#include "app/language/UI_Language.h"
#include "engine/Scene.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpUrl.h"

namespace {

constexpr size_t kLoggedBodyLimit = 4000;

double TimeoutSetting(const Settings* settings, const char* key, double fallback, engine::Log& log) {
  if (!settings || !settings->Has(key)) return fallback;
  const double v = settings->GetNumber(key, fallback);
  // Written as !(v > 0) so that NaN fails it as well as 0 and negative numbers; isfinite then
  // turns away infinity.
  if (!(v > 0) || !std::isfinite(v)) {
    log.Warning(std::string("settings: '") + key + "' must be a positive number of seconds; using " +
                std::to_string(static_cast<int>(fallback)));
    return fallback;
  }
  return v;
}

// The words must be given in lower case, because only the text is lowered. The cast to unsigned
// char is needed since std::tolower is undefined for negative values, which bytes of UTF-8 text
// can be.
bool ContainsAnyCase(const std::string& text, std::initializer_list<const char*> words) {
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

// Account requests carry a password or a reset code; their replies are not logged in full in case they echo
// it. Looking for the words anywhere, in any case, errs on the side of saying less.
bool CarriesSecrets(const std::string& jsonData) { return ContainsAnyCase(jsonData, {"password", "retrievalcode"}); }

// Record uploads and queries name the account id, and their replies repeat it: it stays out of the log too.
bool CarriesAccountId(const std::string& text) { return ContainsAnyCase(text, {"userid"}); }

std::string Shortened(const std::string& body) {
  if (body.size() <= kLoggedBodyLimit) return body;
  // The body is longer than the limit here, so body[cut] is in range. If a three-byte character
  // starts at 3998, byte 4000 is its last one, and the loop moves the cut back to 3998, leaving
  // the character out whole.
  size_t cut = kLoggedBodyLimit;
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
  return body.substr(0, cut) + "... (" + std::to_string(body.size()) + " bytes)";
}

// Parsing with exceptions off gives a discarded value for broken JSON, and the summary then holds
// just kind and size. The record reply {"state":"add_success"} gives "(record reply, 23 bytes, not
// logged; state add_success)".
std::string ReplySummary(const char* kind, const std::string& body) {
  const auto j = nlohmann::json::parse(body, nullptr, false);
  std::string text = std::string("(") + kind + " reply, " + std::to_string(body.size()) + " bytes, not logged";
  if (!j.is_discarded() && j.is_object()) {
    // Only a known word is repeated: a backend that echoes the request could put anything in "state".
    static constexpr const char* kStates[] = {
        E_LogInState::signin_fail,     E_LogInState::signin_success,  E_LogInState::login_fail,
        E_LogInState::login_success,   E_LogInState::no_user,         E_LogInState::send_fail,
        E_LogInState::send_success,    E_LogInState::reset_fail,      E_LogInState::reset_success,
        E_LogInState::signout_no_user, E_LogInState::signout_success, E_LogInState::signout_password_error,
        E_CloudDataState::add_success, E_CloudDataState::add_fail,    E_CloudDataState::get_fail};
    auto it = j.find("state");
    if (it != j.end() && it->is_string())
      for (const char* word : kStates)
        if (*it == word) text += std::string("; state ") + word;
  }
  return text + ")";
}

// Secrets are tested first, so a request that also names a user id is still summed up as an
// account reply. The body is checked too, since a reply can name an account id that its request
// did not.
std::string LoggedReply(const std::string& request, const std::string& body) {
  if (CarriesSecrets(request)) return ReplySummary("account", body);
  if (CarriesAccountId(request) || CarriesAccountId(body)) return ReplySummary("record", body);
  return Shortened(body);
}

// The length test comes first so that std::equal cannot read past the end of name. The first
// matching header wins; a missing header and an empty value both give "".
std::string HeaderValue(const platform::HttpHeaders& headers, const char* name) {
  for (const auto& [k, v] : headers)
    if (k.size() == std::strlen(name) &&
        std::equal(k.begin(), k.end(), name, [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return v;
  return {};
}

// Stops exceptions from the handler here, so that a failing handler costs a log line and the
// routine still ends normally.
void Deliver(const CloudFunRequest::CallBack& onCallBack, const std::string& data, engine::Log& log) {
  if (!onCallBack) return;
  try {
    onCallBack(data);
  } catch (const std::exception& e) {
    log.Error(std::string("cloud reply handler failed: ") + e.what());
  } catch (...) {
    log.Error("cloud reply handler failed");
  }
}

// What every cloud call shares before it is sent: the client, the transport rules for the address and each
// redirect hop, and the two time-outs. `refusal` says why the request may not go (empty when it may).
struct Prepared {
  platform::HttpClient* client = nullptr;
  std::string refusal;
};

// request.url must be set before the call. A refusal returns early, without time-outs or redirect
// check, so the caller must test refusal before it uses client, which may be null then.
Prepared Prepare(engine::Scene& scene, platform::HttpRequest& request) {
  const Settings* settings = scene.services().Get<Settings>();
  Prepared p{scene.services().Get<platform::HttpClient>(), {}};
  const bool allowInsecure = settings && settings->GetBool("allowInsecureCloud", false);
  p.refusal = CloudFunRequest::TransportRefusal(request.url, allowInsecure);
  if (p.refusal.empty() && !p.client) p.refusal = "no HTTP client in this scene";
  if (!p.refusal.empty()) return p;
  request.connectTimeout = CloudFunRequest::ConnectTimeout(settings, scene.log());
  request.timeout = CloudFunRequest::OverallTimeout(settings, scene.log());
  // Captures the flag by value because the check runs for redirects during the transfer, after
  // this function has returned.
  request.redirectCheck = [allowInsecure](const std::string& next) {
    return CloudFunRequest::TransportRefusal(next, allowInsecure);
  };
  return p;
}

}  // namespace

std::string CloudFunRequest::FailureText(const std::string& data) {
  if (data == kRateLimited) return UI_Language::Too_many_attempts_try_again_later;
  if (data == kError) return UI_Language::The_network_request_fails;
  return {};
}

// The setting loosens the rule for http alone: https passes at once, and another scheme, such as
// ftp, is refused even with allowInsecure true.
std::string CloudFunRequest::TransportRefusal(const std::string& url, bool allowInsecure) {
  const auto parsed = platform::HttpUrl::Parse(url);
  if (!parsed) return "'" + url + "' is not a web address";
  if (parsed->scheme == "https") return {};
  if (parsed->scheme != "http") return "'" + parsed->scheme + "' is not a web scheme";
  if (parsed->IsLoopback() || allowInsecure) return {};
  return "refusing to send a cloud request over plain http to " + parsed->host +
         "; use an https origin, or set allowInsecureCloud=true to allow it";
}

double CloudFunRequest::ConnectTimeout(const Settings* settings, engine::Log& log) {
  return TimeoutSetting(settings, "cloudConnectTimeout", kDefaultConnectTimeout, log);
}

double CloudFunRequest::OverallTimeout(const Settings* settings, engine::Log& log) {
  return TimeoutSetting(settings, "cloudTimeout", kDefaultTimeout, log);
}

engine::Routine CloudFunRequest::CallCloudFunction(std::string url, std::string jsonData, CallBack onCallBack) {
  return PostJson(std::move(url), std::move(jsonData), [onCallBack = std::move(onCallBack)](const PostReply& r) {
    if (!onCallBack) return;
    if (r.status == 429) onCallBack(kRateLimited);
    else if (!r.complete) onCallBack(kError);
    else onCallBack(r.body);
  });
}

engine::Routine CloudFunRequest::PostJson(std::string url, std::string jsonData, ReplyCallBack onReply) {
  engine::Scene& scene = co_await engine::ThisScene();
  engine::Log& log = scene.log();
  const std::string requestForLog = CarriesSecrets(jsonData) || CarriesAccountId(jsonData) ? jsonData : std::string();
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.body = std::move(jsonData);
  request.headers = {{"Content-Type", "application/json"}};
  auto deliver = [&](const PostReply& r) {
    if (!onReply) return;
    try {
      onReply(r);
    } catch (const std::exception& e) {
      log.Error(std::string("cloud reply handler failed: ") + e.what());
    } catch (...) {
      log.Error("cloud reply handler failed");
    }
  };
  const Prepared prepared = Prepare(scene, request);
  if (!prepared.refusal.empty()) {
    co_await engine::NextFrame();  // the handler always runs on a later frame than the call
    log.Error("Error: " + prepared.refusal);
    PostReply r;
    r.error = prepared.refusal;
    deliver(r);
    co_return;
  }
  if (const auto parsed = platform::HttpUrl::Parse(url); parsed && parsed->scheme == "http" && !parsed->IsLoopback())
    log.Warning("cloud request over plain http, allowed by allowInsecureCloud: " + url);

  platform::HttpTransfer transfer = prepared.client->Send(std::move(request));
  engine::Signal done;
  transfer.OnDone(done.Completer());
  co_await done;
  const platform::HttpResponse response = transfer.TakeResponse();

  PostReply r;
  r.status = static_cast<int>(response.status > 0 && response.status < 1000 ? response.status : 0);
  r.retryAfter = HeaderValue(response.headers, "Retry-After").substr(0, 64);
  if (response.status == 429) {
    // A limit on guesses, not a broken network: the screen says so and the caller may try again later.
    log.Warning("cloud function refused as too many attempts" +
                (r.retryAfter.empty() ? std::string() : "; retry after " + r.retryAfter.substr(0, 32) + " s") + " (" +
                url + ")");
    r.error = "too many requests";
    deliver(r);
    co_return;
  }
  if (response.result != platform::HttpResult::Success) {
    log.Error("Error: " + response.error + " (" + url + ")");
    r.error = response.error.empty() ? platform::HttpResultName(response.result) : response.error;
    deliver(r);
    co_return;
  }
  log.Info("Response: " + LoggedReply(requestForLog, response.body));
  r.complete = true;
  r.body = response.body;
  deliver(r);
}

// Unlike CallCloudFunction it has no branch for status 429, so a rate limit reaches the handler as
// kError.
engine::Routine CloudFunRequest::DownloadJson(std::string url, CallBack onCallBack) {
  engine::Scene& scene = co_await engine::ThisScene();
  engine::Log& log = scene.log();
  platform::HttpRequest request;
  request.url = url;
  const Prepared prepared = Prepare(scene, request);
  if (!prepared.refusal.empty()) {
    co_await engine::NextFrame();
    log.Error("Error: " + prepared.refusal);
    Deliver(onCallBack, kError, log);
    co_return;
  }
  platform::HttpTransfer transfer = prepared.client->Send(std::move(request));
  engine::Signal done;
  transfer.OnDone(done.Completer());
  co_await done;
  const platform::HttpResponse response = transfer.TakeResponse();

  if (response.result != platform::HttpResult::Success) {
    log.Error("Error: " + response.error + " (" + url + ")");
    Deliver(onCallBack, kError, log);
    co_return;
  }
  log.Info("JSON Data: " + Shortened(response.body));
  Deliver(onCallBack, response.body, log);
}
