#include "server/CloudServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/cloud/CloudRecords.h"
#include "fileio/AtomicFile.h"
#include "server/CappedBody.h"
#include "server/StaticFiles.h"
#include "server/TrustedProxies.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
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

// What the per-address cap counts under: an IPv4 address, or the /64 an IPv6 address lies in (one
// subscriber gets a whole /64 and can pick any address in it).
std::string CapKey(const asio::ip::address& address) {
  if (address.is_v6() && !address.to_v6().is_v4_mapped()) {
    auto bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return asio::ip::address_v6(bytes).to_string() + "/64";
  }
  return TrustedProxies::Normalize(address.to_string());
}

}  // namespace

class Session;

class CloudServer::Impl {
 public:
  Impl(CloudServer::Handler handler, ServerLog& log, ServerSettings settings, TrustedProxies proxies)
      : handler(std::move(handler)),
        log(log),
        settings(std::move(settings)),
        proxies(std::move(proxies)),
        files(this->settings.staticDir),
        budget(std::max(this->settings.maxBufferedBodyBytes, this->settings.maxBodyBytes)),
        ioc(std::max(1, this->settings.ioThreads)),
        strand(asio::make_strand(ioc)),
        acceptor(strand),
        graceTimer(strand),
        acceptRetry(strand),
        workers(static_cast<std::size_t>(std::max(1, this->settings.threads))) {}

  ~Impl() { destroying = true; }

  void Accept();
  void OnAccept(const beast::error_code& ec, tcp::socket socket);
  void BeginStop();
  void Forget(Session* session, const std::string& capKey);
  std::vector<std::shared_ptr<Session>> Sessions();
  void RefuseConnection(tcp::socket& socket);
  void LogThrottled(const std::string& text);

  const CloudServer::Handler handler;
  ServerLog& log;
  const ServerSettings settings;
  const TrustedProxies proxies;
  const StaticFiles files;

  // Declared before the event loop and the workers: their destruction releases sessions, which
  // unregister here.
  std::mutex mutex;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::unordered_map<std::string, int> perAddress;
  int connections = 0;
  std::chrono::steady_clock::time_point lastThrottledLog{};
  std::atomic<bool> destroying{false};

  BodyBudget budget;
  std::atomic<std::size_t> queued{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> stopRequested{false};

  asio::io_context ioc;
  asio::strand<asio::io_context::executor_type> strand;
  tcp::acceptor acceptor;
  asio::steady_timer graceTimer;
  asio::steady_timer acceptRetry;
  asio::thread_pool workers;
};

// One client connection: reads one request at a time (so pipelined requests are answered in
// order), hands function calls to the workers and writes the answers.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(CloudServer::Impl& srv, tcp::socket&& socket, std::string peer, std::string capKey)
      : srv_(srv),
        stream_(std::move(socket)),
        buffer_(srv.settings.maxHeaderBytes + 16 * 1024),
        peer_(std::move(peer)),
        capKey_(std::move(capKey)) {}
  ~Session() { srv_.Forget(this, capKey_); }

  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      // For a new connection the head's deadline runs from the accept.
      self->stream_.expires_after(std::chrono::seconds(self->srv_.settings.headTimeoutSeconds));
      self->NextRequest();
    });
  }

  // On stop: a connection that has no request under way, or is only being drained, is closed at once.
  void StopIdle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->phase_ == Phase::Idle || self->phase_ == Phase::Head || self->phase_ == Phase::Closing)
        self->CloseNow();
    });
  }

  void ForceClose() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->CloseNow(); });
  }

 private:
  enum class Phase { Idle, Head, Body, Busy, Writing, Closing, Closed };
  struct Answer {
    int status;
    std::string text;
    std::int64_t retryAfterSeconds;
  };

  const ServerSettings& S() const { return srv_.settings; }

  void NextRequest() {
    if (srv_.stopping && !first_) return CloseNow();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(S().maxHeaderBytes));
    parser_->body_limit(S().maxBodyBytes);
    parser_->get().body().Limit(&srv_.budget, S().maxBodyBytes);
    method_.clear();
    path_.clear();
    head_ = false;
    closeAfter_ = false;
    version_ = 11;
    if (buffer_.size() > 0) {
      // A pipelined request: its head is already arriving.
      if (!first_) stream_.expires_after(std::chrono::seconds(S().headTimeoutSeconds));
      return ReadHead();
    }
    phase_ = Phase::Idle;
    if (!first_) stream_.expires_after(std::chrono::seconds(S().keepAliveSeconds));
    stream_.async_read_some(buffer_.prepare(kFirstRead),
                            [self = shared_from_this()](const beast::error_code& ec, std::size_t n) {
                              if (ec || n == 0) return self->CloseNow();
                              self->buffer_.commit(n);
                              if (!self->first_)
                                self->stream_.expires_after(std::chrono::seconds(self->S().headTimeoutSeconds));
                              self->ReadHead();
                            });
  }

  void ReadHead() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Head;
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](const beast::error_code& ec, std::size_t) { self->OnHead(ec); });
  }

  void OnHead(const beast::error_code& ec) {
    if (ec) return FailRead(ec);
    auto& req = parser_->get();
    method_ = std::string(View(req.method_string()));
    const auto target = View(req.target());
    path_ = std::string(target.substr(0, target.find('?')));
    head_ = req.method() == http::verb::head;
    version_ = req.version();
    if (version_ != 10 && version_ != 11) return Refuse(505);

    // Only the chunked coding is understood; anything else would leave the body's end unknown
    // or its decoded size unbounded.
    const auto transfer = Tokens(req, http::field::transfer_encoding);
    if (!transfer.empty()) {
      if (!parser_->chunked()) return Refuse(400);
      for (const auto& t : transfer)
        if (!IEquals(t, "chunked")) return Refuse(501);
    }
    for (const auto& coding : Tokens(req, http::field::content_encoding))
      if (!IEquals(coding, "identity")) return Refuse(415);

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

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](const beast::error_code& ec, std::size_t) {
      if (ec) return self->FailRead(ec);
      self->Dispatch();
    });
  }

  void FailRead(const beast::error_code& ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Refuse(431);
    if (ec == http::error::body_limit) return Refuse(413);
    if (ec == asio::error::no_buffer_space) return Refuse(503, 1);
    // Time-outs, closed and reset connections, and a message cut off by the end of the stream.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec.category() != http::make_error_code(http::error::bad_method).category())
      return CloseNow();
    Refuse(400);
  }

  void Dispatch() {
    phase_ = Phase::Busy;
    stream_.expires_never();
    auto& req = parser_->get();
    const bool post = req.method() == http::verb::post;
    keepAlive_ = req.keep_alive();
    std::vector<std::string_view> forwarded;
    for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) forwarded.push_back(View(it->value()));
    client_ = srv_.proxies.ClientAddress(peer_, forwarded);
    if (IsFunctionPath(path_)) {
      if (!post) return SendJson(405, {{"error", ErrorWord(405)}}, 0, "POST");
      if (srv_.queued.fetch_add(1) >= S().maxQueuedRequests) {
        srv_.queued.fetch_sub(1);
        return SendJson(503, {{"error", ErrorWord(503)}}, 1);
      }
      auto body = std::move(req.body());
      parser_.reset();
      asio::post(srv_.workers, [self = shared_from_this(), work = asio::make_work_guard(stream_.get_executor()),
                                body = std::move(body)]() mutable {
        Reply reply;
        try {
          reply = self->srv_.handler(self->path_, body.Text(), self->client_);
        } catch (const std::exception& e) {
          self->srv_.log.Error("POST " + self->path_ + ": internal error: " + e.what());
          reply = Reply{500, {{"error", "internal_error"}}, 0, {}};
        }
        body.Release();
        // Serialized here, not on the event loop: a year of records is the costliest part of a query.
        Answer answer{reply.status, reply.rawJson.empty() ? cloudjson::ToText(reply.body) : std::move(reply.rawJson),
                      reply.retryAfterSeconds};
        asio::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
          self->srv_.queued.fetch_sub(1);
          if (self->phase_ == Phase::Closed) return;
          self->SendText(answer.status, std::move(answer.text), answer.retryAfterSeconds);
        });
      });
      return;
    }
    const bool get = req.method() == http::verb::get || head_;
    parser_.reset();
    if (!get) return SendJson(404, {{"error", ErrorWord(404)}});
    if (path_ == "/healthz") return SendJson(200, {{"status", "ok"}});
    if (const auto file = srv_.files.Resolve(path_)) return SendFile(*file);
    SendJson(404, {{"error", ErrorWord(404)}});
  }

  void Refuse(int status, std::int64_t retryAfter = 0) {
    closeAfter_ = true;
    parser_.reset();  // a body read in part gives its memory back now
    phase_ = Phase::Busy;
    if (client_.empty()) client_ = peer_;
    SendJson(status, {{"error", ErrorWord(status)}}, retryAfter);
  }

  void SendJson(int status, const nlohmann::ordered_json& body, std::int64_t retryAfter = 0, const char* allow = nullptr) {
    SendText(status, cloudjson::ToText(body), retryAfter, allow);
  }

  template <class Message>
  void Common(Message& res, const char* cacheControl) {
    res.set(http::field::cache_control, cacheControl);
    res.set("X-Content-Type-Options", "nosniff");
  }

  void SendText(int status, std::string text, std::int64_t retryAfter = 0, const char* allow = nullptr) {
    http::response<http::string_body> res{static_cast<http::status>(status), version_};
    Common(res, "no-store");
    res.set(http::field::content_type, kJsonType);
    if (retryAfter > 0) res.set(http::field::retry_after, std::to_string(retryAfter));
    if (allow) res.set(http::field::allow, allow);
    if (head_) {
      http::response<http::empty_body> bare{res.base()};
      bare.content_length(text.size());
      return Send(std::move(bare));
    }
    res.body() = std::move(text);
    res.prepare_payload();
    Send(std::move(res));
  }

  void SendFile(const std::filesystem::path& file) {
    http::file_body::value_type body;
    beast::error_code ec;
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) return SendJson(404, {{"error", ErrorWord(404)}});
    http::response<http::file_body> res{http::status::ok, version_};
    // The manifest decides whether apps ask users to upgrade: always revalidate it.
    Common(res, "no-cache");
    res.set(http::field::content_type, StaticFiles::ContentType(file));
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
  void Send(http::response<Body>&& res) {
    if (phase_ == Phase::Closed) return;
    const bool keep = keepAlive_ && !closeAfter_ && !srv_.stopping;
    res.keep_alive(keep);
    status_ = res.result_int();
    auto message = std::make_shared<http::response<Body>>(std::move(res));
    phase_ = Phase::Writing;
    stream_.expires_after(std::chrono::seconds(S().writeTimeoutSeconds));
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keep](const beast::error_code& ec, std::size_t) {
                        self->OnWritten(ec, keep);
                      });
  }

  void OnWritten(const beast::error_code& ec, bool keep) {
    if (S().accessLog) {
      // Method, path, status and address only: bodies carry passwords and codes.
      srv_.log.Info(client_ + " " + (method_.empty() ? "-" : method_) + " " + (path_.empty() ? "-" : path_) + " " +
                    std::to_string(status_));
    }
    client_.clear();
    if (ec) return CloseNow();
    if (!keep || srv_.stopping) return CloseGracefully();
    first_ = false;
    NextRequest();
  }

  void CloseGracefully() {
    if (srv_.stopping) return CloseNow();
    phase_ = Phase::Closing;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    Drain();
  }

  void Drain() {
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(kFirstRead),
                            [self = shared_from_this()](const beast::error_code& ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kLingerBytes) return self->CloseNow();
                              self->Drain();
                            });
  }

  void CloseNow() {
    if (phase_ == Phase::Closed) return;
    phase_ = Phase::Closed;
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  CloudServer::Impl& srv_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<CappedBody>> parser_;
  const std::string peer_;
  const std::string capKey_;
  std::string client_;
  std::string method_;
  std::string path_;
  Phase phase_ = Phase::Idle;
  unsigned version_ = 11;
  int status_ = 0;
  bool first_ = true;
  bool head_ = false;
  bool keepAlive_ = false;
  bool closeAfter_ = false;
  std::size_t drained_ = 0;
};

void CloudServer::Impl::Accept() {
  if (stopping) return;
  acceptor.async_accept(asio::make_strand(ioc), asio::bind_executor(strand, [this](const beast::error_code& ec,
                                                                                   tcp::socket socket) {
                          OnAccept(ec, std::move(socket));
                        }));
}

void CloudServer::Impl::LogThrottled(const std::string& text) {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex);
    if (now - lastThrottledLog < std::chrono::seconds(10)) return;
    lastThrottledLog = now;
  }
  log.Warning(text);
}

void CloudServer::Impl::OnAccept(const beast::error_code& ec, tcp::socket socket) {
  if (ec == asio::error::operation_aborted || stopping) return;
  if (ec) {
    // Out of descriptors or memory: wait a little instead of spinning on the same error.
    LogThrottled("cannot accept connections: " + ec.message());
    acceptRetry.expires_after(std::chrono::milliseconds(50));
    acceptRetry.async_wait([this](const beast::error_code& e) {
      if (!e) Accept();
    });
    return;
  }
  beast::error_code addrEc;
  const auto endpoint = socket.remote_endpoint(addrEc);
  if (addrEc) return Accept();
  const std::string peer = TrustedProxies::Normalize(endpoint.address().to_string());
  const bool exempt = proxies.Contains(peer);
  const std::string key = CapKey(endpoint.address());
  bool refuse = false;
  {
    std::lock_guard lock(mutex);
    int& mine = perAddress[key];
    if (connections >= settings.maxConnections || (!exempt && mine >= settings.maxConnectionsPerAddress)) {
      refuse = true;
      if (mine == 0) perAddress.erase(key);
    } else {
      ++connections;
      ++mine;
    }
  }
  if (refuse) {
    RefuseConnection(socket);
    LogThrottled("refusing connections: too many open (from " + peer + " or in all)");
    return Accept();
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto session = std::make_shared<Session>(*this, std::move(socket), peer, key);
  {
    std::lock_guard lock(mutex);
    sessions.emplace(session.get(), session);
  }
  session->Start();
  Accept();
}

void CloudServer::Impl::RefuseConnection(tcp::socket& socket) {
  static const std::string kBody = R"({"error":"too_many_connections"})";
  static const std::string kReply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(kJsonType) +
                                    "\r\nContent-Length: " + std::to_string(kBody.size()) +
                                    "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + kBody;
  beast::error_code ignored;
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(kReply), ignored);
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

std::vector<std::shared_ptr<Session>> CloudServer::Impl::Sessions() {
  std::vector<std::shared_ptr<Session>> out;
  std::lock_guard lock(mutex);
  for (auto& [ptr, weak] : sessions)
    if (auto s = weak.lock()) out.push_back(std::move(s));
  return out;
}

void CloudServer::Impl::BeginStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  auto open = Sessions();
  for (auto& s : open) s->StopIdle();
  if (open.empty()) return;
  graceTimer.expires_after(std::chrono::seconds(settings.stopGraceSeconds));
  graceTimer.async_wait([this](const beast::error_code& ec) {
    if (ec) return;
    for (auto& s : Sessions()) s->ForceClose();
  });
}

void CloudServer::Impl::Forget(Session* session, const std::string& capKey) {
  bool last = false;
  {
    std::lock_guard lock(mutex);
    sessions.erase(session);
    --connections;
    auto it = perAddress.find(capKey);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    last = stopping && sessions.empty();
  }
  if (last && !destroying) asio::post(strand, [this] { graceTimer.cancel(); });
}

CloudServer::CloudServer(CloudService& service, ServerLog& log, ServerSettings settings)
    : CloudServer([&service](std::string_view path, std::string_view body,
                             const std::string& client) { return service.Handle(path, body, client); },
                  log, std::move(settings)) {}

CloudServer::CloudServer(Handler handler, ServerLog& log, ServerSettings settings) {
  std::string bad;
  auto proxies = TrustedProxies::Parse(settings.trustedProxies, bad);
  if (!proxies) throw std::invalid_argument("'" + bad + "' is not an address or address range");
  impl_ = std::make_unique<Impl>(std::move(handler), log, std::move(settings), std::move(*proxies));
  if (!impl_->settings.staticDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(impl_->settings.staticDir, ec);
    if (!std::filesystem::is_directory(impl_->settings.staticDir, ec))
      log.Error("static folder " + impl_->settings.staticDir.string() + " cannot be served");
  }
}

CloudServer::~CloudServer() {
  Stop();
  // Listen() may never have run: the workers still end cleanly.
  impl_->workers.stop();
  impl_->workers.join();
}

int CloudServer::Bind() {
  auto& acceptor = impl_->acceptor;
  beast::error_code ec;
  auto address = asio::ip::make_address(impl_->settings.host, ec);
  if (ec) {
    // A host name such as "localhost": its first address.
    tcp::resolver resolver(impl_->ioc);
    const auto found = resolver.resolve(impl_->settings.host, "", tcp::resolver::passive, ec);
    if (!ec && !found.empty()) address = found.begin()->endpoint().address();
    else if (!ec) ec = asio::error::host_not_found;
  }
  if (!ec) {
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->settings.port));
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) port_ = acceptor.local_endpoint(ec).port();
  }
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    impl_->log.Error("cannot listen on " + impl_->settings.host + ":" + std::to_string(impl_->settings.port) +
                     " (address in use, or not an address of this machine)");
    port_ = -1;
  }
  return port_;
}

bool CloudServer::Listen() {
  if (port_ < 0) return false;
  auto& impl = *impl_;
  asio::post(impl.strand, [&impl] { impl.Accept(); });
  auto run = [&impl] {
    while (true) {
      try {
        impl.ioc.run();
        return;
      } catch (const std::exception& e) {
        impl.log.Error(std::string("event loop: ") + e.what());
      }
    }
  };
  std::vector<std::thread> extra;
  for (int i = 1; i < impl.settings.ioThreads; ++i) extra.emplace_back(run);
  run();
  for (auto& t : extra) t.join();
  impl.workers.join();
  return true;
}

CloudServer::Load CloudServer::CurrentLoad() const {
  Load load;
  {
    std::lock_guard lock(impl_->mutex);
    load.connections = impl_->connections;
  }
  load.bufferedBodyBytes = impl_->budget.Held();
  load.queuedRequests = impl_->queued.load();
  return load;
}

void CloudServer::Stop() {
  if (!impl_ || impl_->stopRequested.exchange(true)) return;
  asio::post(impl_->strand, [impl = impl_.get()] { impl->BeginStop(); });
}

void CloudServer::EnsureDefaultManifest(const std::filesystem::path& staticDir, ServerLog& log) {
  const auto path = staticDir / std::filesystem::path(CloudFunPath::gameUpdate).relative_path();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    log.Error("cannot create " + path.parent_path().string() + ": " + ec.message());
    return;
  }
  nlohmann::ordered_json manifest = {
      {"version", "2"}, {"gamePath_Android", ""}, {"gamePath_Windows", ""}, {"gamePath_IOS", ""}};
  fileio::WriteOptions options;
  options.mode = 0644;  // served to everyone
  if (const std::string why = fileio::WriteAtomically(path, manifest.dump(2) + "\n", options); !why.empty()) {
    log.Error("cannot write " + path.string() + ": " + why);
    return;
  }
  log.Info("wrote a default update manifest (version 2) to " + path.string());
}

}  // namespace server
