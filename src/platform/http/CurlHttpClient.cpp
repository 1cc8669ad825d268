#include "platform/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kPoolLimit = 64;
// Setting up a transfer costs a few microseconds in libcurl; a burst of requests is handed over a few per frame
// so no single frame pays for all of them.
constexpr int kStartsPerPoll = 16;
constexpr const char* kDefaultUserAgent = "Brevantix/2";

// Rounds up, so 0.0004 s becomes 1 ms rather than 0, which libcurl would take as its default or as
// no limit. Zero, negative and NaN give 0; the cap of 2e9 fits a 32-bit long and the int in
// WaitForActivity.
long Millis(double seconds) {
  if (!(seconds > 0)) return 0;
  const double ms = std::ceil(seconds * 1000.0);
  return ms > 2e9 ? 2000000000L : std::max(1L, static_cast<long>(ms));
}

bool NameIs(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return NameIs(h.first, name); });
}

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

struct CurlHttpClient::Impl {
  // libcurl holds this object's address as its callback and private pointer, so it is kept behind
  // a unique_ptr and must not move while its easy handle is in use.
  struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpRequest request;
    std::shared_ptr<HttpTransferState> state;
    std::string body;
    HttpHeaders replyHeaders;
    std::string reason;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool overflow = false;
    bool started = false;  // handed to libcurl (or failed trying)
    bool added = false;
    // Set by Release; the entry itself stays in active until Poll erases it, so pointers to it
    // hold during the message loop.
    bool finished = false;
    // Not reset on redirects: the time-out covers all hops together.
    Clock::time_point start = Clock::now();
    int redirects = 0;
    std::string startError;  // set when the transfer could not be handed to libcurl
  };

  CURLM* multi = nullptr;
  int maxConnectionsPerHost = 0;
  // libcurl (and the TLS library under it) starts with the first transfer: a program that never goes online
  // does not pay for it at start-up.
  void Open() {
    if (multi) return;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    if (maxConnectionsPerHost > 0)
      curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(maxConnectionsPerHost));
  }
  std::string caFile;
  std::vector<std::unique_ptr<Transfer>> active;
  std::vector<std::shared_ptr<HttpTransferState>> completed;  // told of their completion at the end of Poll
  std::vector<CURL*> pool;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->request.keepBody) return n;
    // With a limit of 100 and 90 bytes held, a 20-byte chunk is refused whole; overflow then tells
    // Finish this write error from others.
    if (t->body.size() + n > t->request.maxBodyBytes) {
      t->overflow = true;
      return 0;  // libcurl ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
      // Each reply (an interim 100, each redirect hop) starts over.
      t->replyHeaders.clear();
      t->reason.clear();
      // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, leaving "Not Found"; a status line
      // with no text after the code leaves reason empty.
      const size_t s1 = line.find(' ');
      const size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
      if (s2 != std::string_view::npos) t->reason = Trim(line.substr(s2 + 1));
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      t->replyHeaders.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return n;
  }

  CURL* TakeEasy() {
    if (!pool.empty()) {
      CURL* e = pool.back();
      pool.pop_back();
      return e;
    }
    return curl_easy_init();
  }

  void ReturnEasy(CURL* e) {
    if (!e) return;
    if (pool.size() < kPoolLimit) {
      pool.push_back(e);  // Configure resets it before its next use
    } else {
      curl_easy_cleanup(e);
    }
  }

  // Sets up the easy handle for the transfer's current hop; false leaves startError set.
  bool Configure(Transfer& t) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    // Handles come from the pool or a previous hop, so old options go first; live connections stay
    // with the multi handle and are kept.
    curl_easy_reset(e);
    t.errorBuffer[0] = 0;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl's defaults, stated so that no later change of options can loosen them.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeout));
    if (r.timeout > 0) {
      // With a 10 s time-out and 4 s gone before this hop, libcurl gets 6000 ms. A request that
      // used up its time in the queue fails here without being sent.
      const double spent = std::chrono::duration<double>(Clock::now() - t.start).count();
      const double left = r.timeout - spent;
      if (left <= 0) {
        t.startError = "Operation timed out after " + std::to_string(Millis(spent)) + " milliseconds";
        return false;
      }
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(left));
    }
    if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      // libcurl does not copy the body, so request.body must stay untouched until the handle is
      // detached. The explicit size lets it hold zero bytes.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    }
    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    for (const auto& [name, value] : r.headers) {
      // A trailing semicolon is libcurl's way to send a header with no value; "Name:" would remove
      // the header instead.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    // Without this libcurl waits for a "100 Continue" before larger bodies, a round trip for nothing.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    if (!HasHeader(r.headers, "User-Agent")) curl_easy_setopt(e, CURLOPT_USERAGENT, kDefaultUserAgent);
    return true;
  }

  void Start(Transfer& t) {
    // Set before anything can fail, so Poll does not try the same transfer twice.
    t.started = true;
    t.easy = TakeEasy();
    if (!t.easy) {
      Complete(t, HttpResult::ConnectionError, "out of resources for a new transfer");
      return;
    }
    if (!Configure(t) || !Add(t)) Complete(t, HttpResult::ConnectionError, t.startError);
  }

  bool Add(Transfer& t) {
    if (curl_multi_add_handle(multi, t.easy) != CURLM_OK) {
      t.startError = "the transfer could not be started";
      return false;
    }
    t.added = true;
    return true;
  }

  void Detach(Transfer& t) {
    if (t.added) curl_multi_remove_handle(multi, t.easy);
    t.added = false;
  }

  void NotifyCompleted() {
    // Moved to a local list so that callbacks leading back into this client do not change the list
    // being walked.
    auto list = std::move(completed);
    completed.clear();
    for (auto& state : list) state->NotifyDone();
  }

  // Order matters: the handle must leave multi before it is pooled or cleaned up, and libcurl may
  // use the header list until then.
  void Release(Transfer& t) {
    Detach(t);
    ReturnEasy(t.easy);
    t.easy = nullptr;
    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    t.finished = true;
  }

  // Fills the shared response for success and failure alike, then releases. The status and final
  // URL have to be read first, as they live in the easy handle; without one, finalUrl falls back
  // to the requested URL and the status is left as it was.
  void Complete(Transfer& t, HttpResult result, std::string error) {
    HttpResponse& out = t.state->response;
    out.result = result;
    out.error = std::move(error);
    out.body = std::move(t.body);
    out.headers = std::move(t.replyHeaders);
    out.redirects = t.redirects;
    if (t.easy) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      out.status = status;
      char* url = nullptr;
      if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) out.finalUrl = url;
    }
    if (out.finalUrl.empty()) out.finalUrl = t.request.url;
    t.state->done = true;
    completed.push_back(t.state);
    Release(t);
  }

  // The buffer, emptied by Configure for each hop, holds the more detailed text, but libcurl does
  // not fill it for every error.
  std::string CurlError(const Transfer& t, CURLcode code) const {
    return t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
  }

  // True when the transfer went on to a redirect target instead of ending.
  bool FollowRedirect(Transfer& t, long status) {
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || status == 304) return false;
    // With maxRedirects 3 the fourth redirect ends here. The result is still true: the transfer is
    // already completed, and Finish must not complete it again.
    if (t.redirects >= t.request.maxRedirects) {
      Complete(t, HttpResult::ProtocolError,
               "Redirect limit exceeded: more than " + std::to_string(t.request.maxRedirects) + " redirects");
      return true;
    }
    // Copied because the string belongs to the easy handle, which Configure resets.
    const std::string next = location;
    if (t.request.redirectCheck) {
      if (std::string refusal = t.request.redirectCheck(next); !refusal.empty()) {
        Complete(t, HttpResult::ConnectionError, std::move(refusal));
        return true;
      }
    }
    // Browsers' rules: 303 always, and 301/302 after a POST, go on as GET without the body.
    if ((status == 303 && t.request.method != "HEAD") ||
        ((status == 301 || status == 302) && t.request.method == "POST")) {
      t.request.method = "GET";
      t.request.body.clear();
      std::erase_if(t.request.headers, [](const auto& h) {
        return NameIs(h.first, "Content-Type") || NameIs(h.first, "Content-Length");
      });
    }
    // A handle must be out of multi to be set up afresh and added again. The body of the redirect
    // reply is dropped; its headers go when the next status line arrives.
    Detach(t);
    t.request.url = next;
    ++t.redirects;
    t.body.clear();
    t.overflow = false;
    if (!Configure(t) || !Add(t)) Complete(t, HttpResult::ConnectionError, t.startError);
    return true;
  }

  void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
      // A 3xx that is not followed, such as 304 or one without a Location, counts as Success
      // below.
      if (status >= 300 && status < 400 && FollowRedirect(t, status)) return;
      if (status >= 400) {
        std::string text = "HTTP " + std::to_string(status);
        if (!t.reason.empty()) text += " " + t.reason;
        Complete(t, HttpResult::ProtocolError, std::move(text));
      } else {
        Complete(t, HttpResult::Success, {});
      }
      return;
    }
    if (code == CURLE_WRITE_ERROR && t.overflow) {
      Complete(t, HttpResult::DataProcessingError,
               "reply larger than " + std::to_string(t.request.maxBodyBytes) + " bytes");
      return;
    }
    if (code == CURLE_BAD_CONTENT_ENCODING) {
      Complete(t, HttpResult::DataProcessingError, CurlError(t, code));
      return;
    }
    Complete(t, HttpResult::ConnectionError, CurlError(t, code));
  }
};

CurlHttpClient::CurlHttpClient(int maxConnectionsPerHost) : impl_(std::make_unique<Impl>()) {
  impl_->maxConnectionsPerHost = maxConnectionsPerHost;
}

void CurlHttpClient::SetCaFile(std::string pemFile) { impl_->caFile = std::move(pemFile); }

CurlHttpClient::~CurlHttpClient() {
  for (auto& t : impl_->active)
    if (!t->finished) {
      if (t->state->abandoned) impl_->Release(*t);
      else impl_->Complete(*t, HttpResult::ConnectionError, "HTTP client closed");
    }
  impl_->active.clear();
  impl_->NotifyCompleted();
  for (CURL* e : impl_->pool) curl_easy_cleanup(e);
  if (impl_->multi) {
    curl_multi_cleanup(impl_->multi);
    curl_global_cleanup();
  }
}

HttpTransfer CurlHttpClient::Send(HttpRequest request) {
  auto t = std::make_unique<Impl::Transfer>();
  t->state = std::make_shared<HttpTransferState>();
  t->request = std::move(request);
  HttpTransfer handle(t->state);
  impl_->active.push_back(std::move(t));
  return handle;
}

void CurlHttpClient::Poll() {
  auto& active = impl_->active;
  if (active.empty() && !impl_->multi) return;
  impl_->Open();
  int starts = 0;
  for (auto& t : active) {
    if (t->finished) continue;
    if (t->state->abandoned) impl_->Release(*t);
    else if (!t->started && starts < kStartsPerPoll) {
      ++starts;
      impl_->Start(*t);
    }
  }
  int running = 0;
  for (int round = 0; round < 2; ++round) {
    curl_multi_perform(impl_->multi, &running);
    bool redirected = false;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      char* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      auto* t = reinterpret_cast<Impl::Transfer*>(priv);
      if (!t || t->finished) continue;
      const int hopsBefore = t->redirects;
      impl_->Finish(*t, msg->data.result);
      redirected = redirected || (!t->finished && t->redirects != hopsBefore);
    }
    if (!redirected) break;  // a new hop gets its first push in the same frame
  }
  std::erase_if(active, [](const auto& t) { return t->finished; });
  impl_->NotifyCompleted();
}

// Dropped handles stop counting at once, although Poll has yet to release them.
size_t CurlHttpClient::InFlight() const {
  return static_cast<size_t>(std::count_if(impl_->active.begin(), impl_->active.end(),
                                           [](const auto& t) { return !t->finished && !t->state->abandoned; }));
}

void CurlHttpClient::WaitForActivity(double maxSeconds) {
  // A request not yet handed to libcurl is work the next Poll can do at once.
  for (const auto& t : impl_->active)
    if (!t->started && !t->finished) return;
  int fds = 0;
  impl_->Open();
  curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(Millis(maxSeconds)), &fds);
}

}  // namespace platform
