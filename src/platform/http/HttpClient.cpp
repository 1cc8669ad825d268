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
  HttpResponse out = Done() ? std::move(state_->response) : Response();
  Abort();
  return out;
}

void HttpTransfer::Abort() {
  if (!state_) return;
  if (!state_->done) state_->abandoned = true;
  state_.reset();
}

}  // namespace platform
