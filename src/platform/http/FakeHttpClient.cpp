/*
 * Keeps every request in sent_ and, for those not yet answered, an entry in pending_ that ties its
 * index to the shared state. Poll offers each pending request to the responder, while Reply
 * answers the oldest by hand; both fill in the response, set done and then notify.
 */
#include "platform/http/FakeHttpClient.h"

#include <algorithm>

namespace platform {

HttpTransfer FakeHttpClient::Send(HttpRequest request) {
  auto state = std::make_shared<HttpTransferState>();
  // The size is taken before the push below, so it is the index this request will have.
  pending_.push_back({sent_.size(), state});
  sent_.push_back(std::move(request));
  return HttpTransfer(std::move(state));
}

void FakeHttpClient::Sweep() {
  std::erase_if(pending_, [this](const Pending& p) {
    // Dropped handles are counted as they leave pending_, so Abandoned() lags until the next Poll
    // or Reply.
    if (p.state->abandoned) ++abandoned_;
    return p.state->abandoned || p.state->done;
  });
}

void FakeHttpClient::Poll() {
  Sweep();
  if (!responder_) return;
  std::vector<std::shared_ptr<HttpTransferState>> completed;
  for (auto& p : pending_)
    if (auto reply = responder_(sent_[p.index])) {
      if (reply->finalUrl.empty()) reply->finalUrl = sent_[p.index].url;
      p.state->response = std::move(*reply);
      p.state->done = true;
      completed.push_back(p.state);
    }
  // Finished entries go before the callbacks run, since a callback may call Send and grow
  // pending_.
  Sweep();
  for (auto& state : completed) state->NotifyDone();
}

size_t FakeHttpClient::InFlight() const {
  return static_cast<size_t>(std::count_if(pending_.begin(), pending_.end(), [](const Pending& p) {
    return !p.state->abandoned && !p.state->done;
  }));
}

bool FakeHttpClient::Reply(HttpResponse response) {
  Sweep();
  if (pending_.empty()) return false;
  Pending p = pending_.front();
  pending_.erase(pending_.begin());
  if (response.finalUrl.empty()) response.finalUrl = sent_[p.index].url;
  p.state->response = std::move(response);
  p.state->done = true;
  p.state->NotifyDone();
  return true;
}

HttpResponse FakeHttpClient::Ok(std::string body, int64_t status) {
  HttpResponse r;
  r.result = HttpResult::Success;
  r.status = status;
  r.body = std::move(body);
  return r;
}

HttpResponse FakeHttpClient::Status(int64_t status, std::string body) {
  HttpResponse r = Ok(std::move(body), status);
  if (status >= 400) {
    r.result = HttpResult::ProtocolError;
    r.error = "HTTP " + std::to_string(status);
  }
  return r;
}

HttpResponse FakeHttpClient::Unreachable(std::string error) {
  HttpResponse r;
  r.result = HttpResult::ConnectionError;
  r.error = std::move(error);
  return r;
}

}  // namespace platform
