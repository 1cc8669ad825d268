#pragma once
// In-process HTTP client for tests of screens that talk to the network: records every request and answers
// it from a scripted responder at the next Poll, or leaves it in flight until the test replies by hand.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/http/HttpClient.h"

namespace platform {

class FakeHttpClient : public HttpClient {
 public:
  // Returns the reply for a request, or nullopt to leave it in flight.
  using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

  HttpTransfer Send(HttpRequest request) override;
  void Poll() override;
  size_t InFlight() const override;

  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  // Every request sent so far, oldest first.
  const std::vector<HttpRequest>& Sent() const { return sent_; }
  // Completes the oldest request still in flight; false when there is none.
  bool Reply(HttpResponse response);
  // Requests whose handle was dropped before they completed.
  size_t Abandoned() const { return abandoned_; }

  static HttpResponse Ok(std::string body, int64_t status = 200);
  static HttpResponse Status(int64_t status, std::string body = {});
  static HttpResponse Unreachable(std::string error = "Could not connect to server");

 private:
  struct Pending {
    size_t index;
    std::shared_ptr<HttpTransferState> state;
  };
  void Sweep();
  Responder responder_;
  std::vector<HttpRequest> sent_;
  std::vector<Pending> pending_;
  size_t abandoned_ = 0;
};

}  // namespace platform
