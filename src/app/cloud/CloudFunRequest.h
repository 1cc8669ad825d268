#pragma once
// The one client of the cloud functions and the update manifest. Each call is a routine that the calling
// component starts on itself:
//   StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameLogIn(scene()), body, handler));
// It ends by calling the handler exactly once with the reply body or a failure word (kError, kRateLimited); if
// the component is destroyed first, the handler is never called and the request is dropped. Every request has a
// connect and an overall time-out (settings "cloudConnectTimeout", "cloudTimeout"), and both function calls and
// the manifest go only over https or to a loopback host (every redirect hop too) unless the setting
// "allowInsecureCloud" is true.
#include <functional>
#include <optional>
#include <string>

#include "engine/Log.h"
#include "engine/Routine.h"

class Settings;

class CloudFunRequest {
 public:
  using CallBack = std::function<void(const std::string& data)>;
  static constexpr double kDefaultConnectTimeout = 10;
  static constexpr double kDefaultTimeout = 30;

  // What a handler gets instead of a reply body: kError for any failure to get a complete reply with a status
  // below 400, kRateLimited when the backend refused the call as one too many (HTTP 429).
  static constexpr const char* kError = "Error";
  static constexpr const char* kRateLimited = "RateLimited";
  static bool IsFailure(const std::string& data) { return data == kError || data == kRateLimited; }
  // The interface text a screen shows for a failure word, in the selected language; "" for a reply body.
  static std::string FailureText(const std::string& data);

  // What came back from a POST, for callers that must tell the kinds of failure apart (the upload outbox).
  struct PostReply {
    int status = 0;         // the HTTP status; 0 when no answer came (refused, look-up, time-out, reset)
    bool complete = false;  // a status below 400 and the whole body read
    std::string body;       // of a complete reply; an error status's body is discarded
    std::string error;      // why it is not complete
    std::string retryAfter; // the Retry-After header, as sent
  };
  using ReplyCallBack = std::function<void(const PostReply& reply)>;

  // POSTs jsonData as is with "Content-Type: application/json". Failures give kError or kRateLimited; an
  // empty reply body gives "".
  static engine::Routine CallCloudFunction(std::string url, std::string jsonData, CallBack onCallBack);
  // The same request and log lines, with the whole outcome handed on.
  static engine::Routine PostJson(std::string url, std::string jsonData, ReplyCallBack onReply);
  // GETs url; only a complete success passes the body on, everything else gives kError.
  static engine::Routine DownloadJson(std::string url, CallBack onCallBack);

  // Reads a reply into a record by member name. A text that is not a JSON object gives no record (and a log
  // line) rather than an exception, so that junk is never taken for an empty answer.
  template <class Rec>
  static std::optional<Rec> ParseReply(const std::string& data, engine::Log& log) {
    if (auto rec = Rec::Parse(data)) return rec;
    log.Warning("cloud reply is not a JSON object (" + std::to_string(data.size()) + " bytes); ignored");
    return std::nullopt;
  }

  // Why url may not carry a cloud function call, or "" when it may: plain http is for loopback hosts only.
  static std::string TransportRefusal(const std::string& url, bool allowInsecure);
  // The time-out settings, with the defaults for missing or unusable values.
  static double ConnectTimeout(const Settings* settings, engine::Log& log);
  static double OverallTimeout(const Settings* settings, engine::Log& log);
};
