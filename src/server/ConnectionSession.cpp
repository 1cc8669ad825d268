#include "server/ConnectionSession.h"

#include <random>
#include <string_view>

#include "server/Gzip.h"
#include "wire/CloudRecords.h"

namespace server {

namespace {

constexpr std::size_t kFirstRead = 4096;
// After an answer that ends the connection, what the client still sends is read and dropped for
// a moment, so closing with unread data does not reset the connection before the answer is read.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 1u << 20;

const char* ErrorWord(int status) {
  switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 413: return "payload_too_large";
    case 415: return "unsupported_media_type";
    case 417: return "expectation_failed";
    case 431: return "request_header_fields_too_large";
    case 501: return "not_implemented";
    case 503: return "server_busy";
    case 505: return "http_version_not_supported";
    default: return status >= 500 ? "internal_error" : "bad_request";
  }
}

bool IsFunctionPath(std::string_view path) {
  for (const char* p : {CloudFunPath::gameLogIn, CloudFunPath::gameSignIn, CloudFunPath::gameSignOut,
                        CloudFunPath::gameSendRetrievalCode, CloudFunPath::gameRetrievalPassward,
                        CloudFunPath::gameAddSportData, CloudFunPath::gameGetSportData})
    if (path == p) return true;
  return false;
}

std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }

// The comma-separated tokens of every occurrence of a header field.
template <class Fields>
std::vector<std::string> Tokens(const Fields& fields, http::field name) {
  std::vector<std::string> out;
  for (auto [it, end] = fields.equal_range(name); it != end; ++it)
    for (const auto& token : http::token_list(it->value())) out.emplace_back(View(token));
  return out;
}

bool IEquals(std::string_view a, std::string_view b) { return beast::iequals(a, b); }

// The request line in the buffer ends in "HTTP/" digit "." digit.
bool WellFormedVersion(const beast::flat_buffer& buffer) {
  const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
  const auto end = data.find("\r\n");
  if (end == std::string_view::npos || end < 8) return false;
  const auto v = data.substr(end - 8, 8);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return v.starts_with("HTTP/") && digit(v[5]) && v[6] == '.' && digit(v[7]);
}

// The methods HTTP defines; anything else is not implemented here at all (501), while one of
// these on a path that does not take it is merely not allowed (404/405).
bool KnownMethod(http::verb v) {
  switch (v) {
    case http::verb::get: case http::verb::head: case http::verb::post: case http::verb::put:
    case http::verb::delete_: case http::verb::connect: case http::verb::options: case http::verb::trace:
    case http::verb::patch:
      return true;
    default:
      return false;
  }
}

// The path of an origin-form target, or of an absolute-form one ("http://host/path?query"),
// which a server must accept too.
std::string_view TargetPath(std::string_view target) {
  if (!target.starts_with('/')) {
    const auto scheme = target.find("://");
    if (scheme != std::string_view::npos &&
        (IEquals(target.substr(0, scheme), "http") || IEquals(target.substr(0, scheme), "https"))) {
      const auto slash = target.find_first_of("/?", scheme + 3);
      target = slash == std::string_view::npos || target[slash] == '?' ? std::string_view("/") : target.substr(slash);
    }
  }
  return target.substr(0, target.find('?'));
}

constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

// An id a trusted proxy made up (nginx's $request_id) is kept, so its log and ours meet.
bool UsableRequestId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

}  // namespace

void Session::Start() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
    // For a new connection the head's deadline runs from the accept.
    self->stream_.expires_after(std::chrono::seconds(self->srv_.settings.headTimeoutSeconds));
    self->NextRequest();
  });
}

void Session::StopIdle() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    if (self->phase_ == Phase::Idle || self->phase_ == Phase::Head || self->phase_ == Phase::Closing)
      self->CloseNow();
  });
}

void Session::Evict() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] {
    if (self->idle_ && self->phase_ != Phase::Closed) {
      self->evicted_ = true;
      self->CloseNow();
    } else {
      self->chosen_ = false;
      self->srv_.EvictionFailed();
    }
  });
}

void Session::ForceClose() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->CloseNow(); });
}

void Session::NextRequest() {
  if (srv_.stopping && !first_) return CloseNow();
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(S().maxHeaderBytes));
  parser_->body_limit(S().maxBodyBytes);
  parser_->get().body().Limit(&srv_.budget, S().maxBodyBytes);
  method_.clear();
  path_.clear();
  requestId_.clear();
  route_ = "other";
  cause_.clear();
  bytes_ = 0;
  acceptsGzip_ = false;
  gzipped_ = false;
  start_ = {};
  head_ = false;
  closeAfter_ = false;
  version_ = 11;
  if (buffer_.size() > 0) {
    // A pipelined request: its head is already arriving.
    if (!first_) stream_.expires_after(std::chrono::seconds(S().headTimeoutSeconds));
    return ReadHead();
  }
  phase_ = Phase::Idle;
  idle_ = true;
  // Near the connection cap idle connections get a short grace, so new clients find room.
  if (!first_) stream_.expires_after(std::chrono::seconds(srv_.NearlyFull() ? 1 : S().keepAliveSeconds));
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](const beast::error_code& ec, std::size_t n) {
                            if (ec || n == 0) return self->CloseNow();
                            self->buffer_.commit(n);
                            if (!self->first_)
                              self->stream_.expires_after(std::chrono::seconds(self->S().headTimeoutSeconds));
                            self->ReadHead();
                          });
}

void Session::ReadHead() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Head;
  idle_ = false;
  if (start_ == std::chrono::steady_clock::time_point{}) start_ = std::chrono::steady_clock::now();
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->OnHead(ec); });
}

void Session::OnHead(const beast::error_code& ec) {
  if (ec) return FailRead(ec);
  auto& req = parser_->get();
  method_ = std::string(View(req.method_string()));
  path_ = std::string(TargetPath(View(req.target())));
  head_ = req.method() == http::verb::head;
  version_ = req.version();
  if (version_ != 10 && version_ != 11) return Refuse(505);
  if (!KnownMethod(req.method())) return Refuse(501);
  // One Host field, and in HTTP/1.1 always one: the message is otherwise ambiguous about its target.
  const auto [firstHost, endHost] = req.equal_range(http::field::host);
  const auto hosts = std::distance(firstHost, endHost);
  if (hosts > 1 || (hosts == 0 && version_ == 11)) return Refuse(400);
  // The one expectation understood is 100-continue; the client waits on any other in vain.
  const auto expect = Tokens(req, http::field::expect);
  for (const auto& e : expect)
    if (!IEquals(e, "100-continue")) return Refuse(417);

  // Only the chunked coding is understood; anything else would leave the body's end unknown
  // or its decoded size unbounded.
  const auto transfer = Tokens(req, http::field::transfer_encoding);
  if (!transfer.empty()) {
    if (!parser_->chunked()) return Refuse(400);
    for (const auto& t : transfer)
      if (!IEquals(t, "chunked")) return Refuse(501, 0, "transfer_coding");
  }
  for (const auto& coding : Tokens(req, http::field::content_encoding))
    if (!IEquals(coding, "identity")) return Refuse(415, 0, "content_encoding");
  if (S().gzip)
    for (auto [it, end] = req.equal_range(http::field::accept_encoding); it != end; ++it)
      if (AcceptsGzip(View(it->value()))) acceptsGzip_ = true;

  if (parser_->is_done()) return Dispatch();
  phase_ = Phase::Body;
  stream_.expires_after(std::chrono::seconds(S().bodyTimeoutSeconds));
  if (version_ == 11 && IEquals(View(req[http::field::expect]), "100-continue")) {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
                        if (ec) return self->CloseNow();
                        self->ReadBody();
                      });
    return;
  }
  ReadBody();
}

void Session::ReadBody() {
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
    if (ec) return self->FailRead(ec);
    self->Dispatch();
  });
}

void Session::FailRead(const beast::error_code& ec) {
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431);
  if (ec == http::error::body_limit) return Refuse(413, 0, "too_large");
  if (ec == asio::error::no_buffer_space) return Refuse(503, 1, "memory");
  if (ec == beast::error::timeout && phase_ == Phase::Body && S().metrics) S().metrics->BodyRefused("timeout");
  // A well-formed version other than 1.0 and 1.1 ("HTTP/2.0", "HTTP/1.2") is refused as a version;
  // the parser reports it like a malformed one, so the request line still waiting in the buffer tells.
  if (ec == http::error::bad_version && WellFormedVersion(buffer_)) return Refuse(505);
  // Time-outs, closed and reset connections, and a message cut off by the end of the stream.
  if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == http::error::partial_message ||
      ec.category() != http::make_error_code(http::error::bad_method).category())
    return CloseNow();
  Refuse(400);
}

void Session::TakeRequestId() {
  if (!requestId_.empty()) return;
  if (parser_ && srv_.proxies.Contains(peer_)) {
    const auto given = View(parser_->get()["X-Request-Id"]);
    if (UsableRequestId(given)) requestId_ = std::string(given);
  }
  if (requestId_.empty()) requestId_ = srv_.NextRequestId();
}

void Session::Dispatch() {
  phase_ = Phase::Busy;
  stream_.expires_never();
  auto& req = parser_->get();
  const bool post = req.method() == http::verb::post;
  keepAlive_ = req.keep_alive();
  std::vector<std::string_view> forwarded;
  for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) forwarded.push_back(View(it->value()));
  client_ = srv_.proxies.ClientAddress(peer_, forwarded);
  TakeRequestId();
  route_ = ServerMetrics::Route(path_, false);
  if (IsFunctionPath(path_)) {
    if (!post) return SendJson(405, {{"error", ErrorWord(405)}}, 0, "POST");
    auto body = std::move(req.body());
    parser_.reset();
    return RunOnWorker(std::move(body));
  }
  const bool get = req.method() == http::verb::get || head_;
  parser_.reset();
  if (!get) return SendJson(404, {{"error", ErrorWord(404)}});
  if (path_ == "/healthz") return SendJson(200, {{"status", "ok"}});
  if (path_ == "/readyz") {
    // A draining instance turns the balancer away before it closes.
    if (srv_.stopping) {
      cause_ = "stopping";
      return SendJson(503, {{"status", "not_ready"}, {"cause", "stopping"}}, 1);
    }
    return RunOnWorker(CappedBody::value_type{});
  }
  if (path_ == "/metrics" && S().metrics && S().metricsOnPublicPort)
    return SendText(200, S().metrics->Text(), 0, nullptr, kMetricsType);
  if (const auto file = srv_.files.Resolve(path_)) {
    route_ = "static";
    return SendFile(*file);
  }
  SendJson(404, {{"error", ErrorWord(404)}});
}

void Session::RunOnWorker(CappedBody::value_type body) {
  if (srv_.queued.fetch_add(1) >= S().maxQueuedRequests) {
    srv_.queued.fetch_sub(1);
    cause_ = "server_busy";
    return SendJson(503, {{"error", ErrorWord(503)}}, 1);
  }
  asio::post(srv_.workers, [self = shared_from_this(), work = asio::make_work_guard(stream_.get_executor()),
                            body = std::move(body)]() mutable {
    Reply reply;
    try {
      reply = self->srv_.handler(self->path_, body.Text(), self->client_);
    } catch (const std::exception& e) {
      self->srv_.log.Error(self->method_ + " " + self->path_ + ": internal error: " + e.what());
      reply = Reply{500, {{"error", "internal_error"}}, 0, {}};
    }
    body.Release();
    // Serialized and compressed here, once, not on the event loop: a year of records is the
    // costliest part of a query.
    Answer answer{reply.status, reply.rawJson.empty() ? wire::ToText(reply.body) : std::move(reply.rawJson),
                  reply.retryAfterSeconds, false};
    if (self->acceptsGzip_ && !self->head_ && answer.text.size() >= kGzipMinBytes) {
      if (auto packed = Gzip(answer.text)) {
        answer.text = std::move(*packed);
        answer.gzip = true;
      }
    }
    asio::post(self->stream_.get_executor(),
               [self, answer = std::move(answer), cause = std::move(reply.cause)]() mutable {
                 self->srv_.queued.fetch_sub(1);
                 if (self->phase_ == Phase::Closed) return;
                 self->cause_ = std::move(cause);
                 self->answer_ = std::move(answer);
                 self->SendAnswer();
               });
  });
}

void Session::SendAnswer() {
  if (phase_ == Phase::Closed || !answer_) return;
  const std::size_t n = answer_->text.size();
  if (n > S().maxPendingReplyBytesPerConnection || n > S().maxPendingReplyBytes) {
    answer_.reset();
    srv_.LogThrottled("an answer larger than the per-connection reply budget was refused");
    cause_ = "reply_too_large";
    return SendJson(503, {{"error", ErrorWord(503)}}, 1);
  }
  const auto room = srv_.TakeReply(*this, n);
  if (room == CloudServer::Impl::ReplyRoom::Busy) {
    answer_.reset();
    cause_ = "reply_budget";
    return SendJson(503, {{"error", ErrorWord(503)}}, 1);
  }
  if (room == CloudServer::Impl::ReplyRoom::Wait) {
    replyWait_.expires_at(asio::steady_timer::time_point::max());
    replyWait_.async_wait([self = shared_from_this()](const beast::error_code&) { self->SendAnswer(); });
    return;
  }
  Progressed();
  Answer answer = std::move(*answer_);
  answer_.reset();
  SendText(answer.status, std::move(answer.text), answer.retryAfterSeconds, nullptr, nullptr, answer.gzip);
}

void Session::RetryReply() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->replyWait_.cancel(); });
}

void Session::Progressed() {
  progress_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void Session::Refuse(int status, std::int64_t retryAfter, const char* bodyCause) {
  closeAfter_ = true;
  TakeRequestId();
  parser_.reset();  // a body read in part gives its memory back now
  phase_ = Phase::Busy;
  if (client_.empty()) client_ = peer_;
  if (IsFunctionPath(path_)) route_ = ServerMetrics::Route(path_, false);
  cause_ = ErrorWord(status);
  if (bodyCause && S().metrics) S().metrics->BodyRefused(bodyCause);
  SendJson(status, {{"error", ErrorWord(status)}}, retryAfter);
}

void Session::SendJson(int status, const nlohmann::ordered_json& body, std::int64_t retryAfter, const char* allow) {
  SendText(status, wire::ToText(body), retryAfter, allow);
}

template <class Message>
void Session::Common(Message& res, const char* cacheControl) {
  res.set(http::field::cache_control, cacheControl);
  res.set("X-Content-Type-Options", "nosniff");
  if (!requestId_.empty()) res.set("X-Request-Id", requestId_);
}

void Session::SendText(int status, std::string text, std::int64_t retryAfter, const char* allow,
                       const char* contentType, bool gzipped) {
  http::response<http::string_body> res{static_cast<http::status>(status), version_};
  Common(res, "no-store");
  res.set(http::field::content_type, contentType ? contentType : kJsonType);
  if (retryAfter > 0) res.set(http::field::retry_after, std::to_string(retryAfter));
  if (allow) res.set(http::field::allow, allow);
  if (gzipped) res.set(http::field::content_encoding, "gzip");
  if (S().gzip && IsFunctionPath(path_)) res.set(http::field::vary, "Accept-Encoding");
  gzipped_ = gzipped;
  bytes_ = head_ ? 0 : text.size();
  if (head_) {
    http::response<http::empty_body> bare{res.base()};
    bare.content_length(text.size());
    return Send(std::move(bare));
  }
  res.body() = std::move(text);
  res.prepare_payload();
  Send(std::move(res));
}

void Session::SendFile(const std::filesystem::path& file) {
  http::file_body::value_type body;
  beast::error_code ec;
  body.open(file.c_str(), beast::file_mode::scan, ec);
  if (ec) return SendJson(404, {{"error", ErrorWord(404)}});
  http::response<http::file_body> res{http::status::ok, version_};
  // The manifest decides whether apps ask users to upgrade: always revalidate it.
  Common(res, "no-cache");
  res.set(http::field::content_type, StaticFiles::ContentType(file));
  bytes_ = head_ ? 0 : body.size();
  if (head_) {
    http::response<http::empty_body> bare{res.base()};
    bare.content_length(body.size());
    return Send(std::move(bare));
  }
  res.body() = std::move(body);
  res.prepare_payload();
  Send(std::move(res));
}

template <class Body>
void Session::Send(http::response<Body>&& res) {
  if (phase_ == Phase::Closed) return;
  const bool keep = keepAlive_ && !closeAfter_ && !srv_.stopping;
  res.keep_alive(keep);
  status_ = res.result_int();
  auto message = std::make_shared<http::response<Body>>(std::move(res));
  auto serializer = std::make_shared<http::response_serializer<Body>>(*message);
  phase_ = Phase::Writing;
  stream_.expires_after(std::chrono::seconds(S().writeTimeoutSeconds));
  WriteSome(std::move(message), std::move(serializer), keep);
}

// Piece by piece, so that how fast the client reads shows while the answer is under way.
template <class Message, class Serializer>
void Session::WriteSome(std::shared_ptr<Message> message, std::shared_ptr<Serializer> serializer, bool keep) {
  auto& sr = *serializer;
  http::async_write_some(stream_, sr,
                         [self = shared_from_this(), message = std::move(message), serializer = std::move(serializer),
                          keep](const beast::error_code& ec, std::size_t n) mutable {
                           if (n > 0) self->Progressed();
                           if (ec || serializer->is_done()) {
                             serializer.reset();
                             message.reset();
                             return self->OnWritten(ec, keep);
                           }
                           self->WriteSome(std::move(message), std::move(serializer), keep);
                         });
}

void Session::OnWritten(const beast::error_code& ec, bool keep) {
  srv_.GiveReply(*this);
  const auto seconds =
      start_ == std::chrono::steady_clock::time_point{}
          ? 0.0
          : std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (auto* metrics = S().metrics) {
    metrics->Request(route_, status_, seconds);
    if (cause_.starts_with("rate_limit:")) metrics->RateLimitHold(std::string_view(cause_).substr(11));
  }
  if (S().accessLog) {
    // No body, query or header but the forwarded address: bodies carry passwords and codes, and
    // the records functions' account ids sit in them too.
    RequestEntry entry;
    entry.requestId = requestId_;
    entry.client = client_;
    entry.method = method_.empty() ? "-" : method_;
    entry.path = path_.empty() ? "-" : path_;
    entry.status = status_;
    entry.durationMs = seconds * 1000;
    entry.bytes = bytes_;
    entry.gzip = gzipped_;
    entry.cause = cause_;
    srv_.log.Request(entry);
  }
  client_.clear();
  if (ec) return CloseNow();
  if (!keep || srv_.stopping) return CloseGracefully();
  first_ = false;
  NextRequest();
}

void Session::CloseGracefully() {
  if (srv_.stopping) return CloseNow();
  phase_ = Phase::Closing;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(kLingerTime);
  Drain();
}

void Session::Drain() {
  buffer_.consume(buffer_.size());
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](const beast::error_code& ec, std::size_t n) {
                            self->drained_ += n;
                            if (ec || self->drained_ > kLingerBytes) return self->CloseNow();
                            self->Drain();
                          });
}

void Session::CloseNow() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  idle_ = false;
  answer_.reset();
  replyWait_.cancel();
  srv_.CancelReplyWait(*this);
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
}

}  // namespace server
