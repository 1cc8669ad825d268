#pragma once
// Non-blocking web requests for the main thread: Send() starts a transfer and returns a handle; the client's
// Poll(), run once per frame, moves transfers on and marks them done. Dropping a handle abandons its transfer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class HttpResult {
  InProgress,
  Success,              // a reply came with a status below 400 and was read completely
  ConnectionError,      // no usable reply: refused, name look-up, secure channel, time-out, reset
  ProtocolError,        // the server answered with an error status, or redirected beyond the limit
  DataProcessingError,  // the reply came but could not be taken in (too large, bad encoding)
};
const char* HttpResultName(HttpResult result);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Redirects followed before the request fails; 0 fails on the first redirect.
  int maxRedirects = 32;
  // Seconds; 0 or less sets no limit of the client's own.
  double connectTimeout = 0;
  double timeout = 0;
  // Probes that only need the outcome skip storing the reply body.
  bool keepBody = true;
  size_t maxBodyBytes = size_t{64} << 20;
  // Asked before each redirect is followed; a non-empty text refuses it and becomes the error text.
  std::function<std::string(const std::string& nextUrl)> redirectCheck;
};

struct HttpResponse {
  HttpResult result = HttpResult::InProgress;
  int64_t status = 0;  // 0 when no reply came
  std::string error;   // empty on success
  std::string body;
  HttpHeaders headers;  // of the last reply
  std::string finalUrl;
  int redirects = 0;
};

// The part of a transfer that the client and the caller's handle share.
struct HttpTransferState {
  HttpResponse response;
  bool done = false;
  bool abandoned = false;
  std::function<void()> onDone;
  // Clients call it once the response is in place, after their own bookkeeping (the callback may send anew).
  void NotifyDone() {
    if (abandoned || !onDone) return;
    auto fn = std::move(onDone);
    onDone = nullptr;
    fn();
  }
};

// The caller's side of one request: move-only; destroying it gives the request up.
class HttpTransfer {
 public:
  HttpTransfer() = default;
  explicit HttpTransfer(std::shared_ptr<HttpTransferState> state) : state_(std::move(state)) {}
  HttpTransfer(HttpTransfer&& other) noexcept = default;
  HttpTransfer& operator=(HttpTransfer&& other) noexcept {
    if (this != &other) {
      Abort();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer() { Abort(); }

  bool Valid() const { return state_ != nullptr; }
  bool Done() const { return state_ && state_->done; }
  // Meaningful once Done(); an invalid handle reads as a connection error.
  const HttpResponse& Response() const;
  // Calls fn on the polling thread when the transfer completes (at once if it has); an abandoned transfer never
  // calls it. Routines pass a Signal's completer here and await the signal instead of polling Done().
  void OnDone(std::function<void()> fn);
  // Moves the response out once Done() and gives the handle up.
  HttpResponse TakeResponse();
  // The client drops the transfer at its next poll; nothing of it is reported any more.
  void Abort();

 private:
  std::shared_ptr<HttpTransferState> state_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Never completes the transfer inside the call: even a request that cannot start reports at the next Poll.
  virtual HttpTransfer Send(HttpRequest request) = 0;
  // Moves every transfer on without blocking; run once per frame on the main thread.
  virtual void Poll() = 0;
  virtual size_t InFlight() const = 0;
};

}  // namespace platform
