#include "server/SmtpMailer.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "server/MailFormat.h"

namespace server {

namespace {

struct Payload {
  std::string text;
  std::size_t sent = 0;
};

// libcurl calls this until it returns 0. The sent offset carries the position between calls: 2500
// bytes with room for 1000 go out as 1000, 1000, 500 and then 0.
std::size_t ReadPayload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* payload = static_cast<Payload*>(user);
  const std::size_t room = size * count;
  const std::size_t n = std::min(room, payload->text.size() - payload->sent);
  std::memcpy(buffer, payload->text.data() + payload->sent, n);
  payload->sent += n;
  return n;
}

// Hides user names and passwords that a URL may carry.
std::string Redacted(const std::string& url) {
  const auto scheme = url.find("://");
  const auto at = url.find('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) return url;
  return url.substr(0, scheme + 3) + "***@" + url.substr(at + 1);
}

}  // namespace

SmtpMailer::SmtpMailer(SmtpSettings settings) : settings_(std::move(settings)) {
  // Global set-up has to come before the first handle, and once per process is enough however many
  // mailers are built.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

MailResult SmtpMailer::Send(const MailMessage& message) {
  MailResult result;
  result.where = "SMTP relay " + Redacted(settings_.url);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "libcurl could not start a transfer";
    return result;
  }
  Payload payload{MailFormat::Rfc5322(message, settings_.from)};
  const std::string from = "<" + MailFormat::Address(settings_.from) + ">";
  const std::string to = "<" + message.to + ">";
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(
      curl_slist_append(nullptr, to.c_str()), curl_slist_free_all);

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, settings_.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadPayload);
  curl_easy_setopt(c, CURLOPT_READDATA, &payload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, std::min(10L, settings_.timeoutSeconds));
  switch (settings_.tls) {
    case SmtpSettings::Tls::Required: curl_easy_setopt(c, CURLOPT_USE_SSL, (long)CURLUSESSL_ALL); break;
    case SmtpSettings::Tls::Try: curl_easy_setopt(c, CURLOPT_USE_SSL, (long)CURLUSESSL_TRY); break;
    case SmtpSettings::Tls::Off: curl_easy_setopt(c, CURLOPT_USE_SSL, (long)CURLUSESSL_NONE); break;
  }
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    result.error = errorText[0] ? errorText : curl_easy_strerror(rc);
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace server
