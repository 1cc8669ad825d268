/*
 * Implements the caller's handle on a transfer, a pointer to the state shared with the client; an
 * empty handle reads as a failed request.
 */
#include "platform/http/HttpClient.h"

namespace platform {

const char* HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

const HttpResponse& HttpTransfer::Response() const {
  static const HttpResponse kNone{HttpResult::ConnectionError, 0, "no request", {}, {}, {}, 0};
  return state_ ? state_->response : kNone;
}

HttpResponse HttpTransfer::TakeResponse() {
  // Taken before Abort lets go of the state. An unfinished transfer yields a copy of its response
  // so far and is then abandoned.
  HttpResponse out = Done() ? std::move(state_->response) : Response();
  Abort();
  return out;
}

void HttpTransfer::OnDone(std::function<void()> fn) {
  if (!state_) {
    if (fn) fn();  // an invalid handle reads as a finished, failed transfer
    return;
  }
  state_->onDone = std::move(fn);
  if (state_->done) state_->NotifyDone();
}

void HttpTransfer::Abort() {
  if (!state_) return;
  state_->onDone = nullptr;
  // Tells the client to drop the transfer at its next Poll.
  if (!state_->done) state_->abandoned = true;
  state_.reset();
}

}  // namespace platform
