#include "server/CloudServer.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "fileio/AtomicFile.h"
#include "server/ConnectionSession.h"
#include "wire/CloudRecords.h"

namespace server {

std::string CloudServer::Impl::NewRequestIdPrefix() {
  // Unique enough across instances and restarts to find one request in merged logs.
  std::random_device random;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%08x-", static_cast<unsigned>(random()));
  return prefix;
}

void CloudServer::Impl::Accept() {
  if (stopping) return;
  // One accept is pending at a time. The new socket gets its own strand, so a session's handlers
  // do not overlap even with several event loop threads, while the completion itself runs on the
  // server's strand.
  acceptor.async_accept(asio::make_strand(ioc), asio::bind_executor(strand, [this](const beast::error_code& ec,
                                                                                   tcp::socket socket) {
                          OnAccept(ec, std::move(socket));
                        }));
}

// At most one warning in ten seconds, whatever its text: after one at 0 s, another at 3 s is
// dropped and one at 10 s is written.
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
  const std::string key = TrustedProxies::AddressGroup(peer, settings.ipv6PrefixBits);
  const char* refuse = nullptr;
  std::shared_ptr<Session> victim;
  {
    std::lock_guard lock(mutex);
    int& mine = perAddress[key];
    const bool full = connections - evicting >= settings.maxConnections;
    if (!exempt && mine >= settings.maxConnectionsPerAddress) refuse = "per_address";
    else if (full && !(victim = IdleVictimLocked())) refuse = "max_connections";
    if (refuse) {
      if (mine == 0) perAddress.erase(key);
    } else {
      if (victim) ++evicting;
      ++connections;
      ++mine;
    }
  }
  if (victim) {
    victim->Evict();
    LogThrottled("connections full: closing idle ones (of the address holding the most first) for new clients");
  }
  if (refuse) {
    if (settings.metrics) settings.metrics->ConnectionRefused(refuse);
    RefuseConnection(socket);
    LogThrottled("refusing connections: too many open (from " + peer + " or in all)");
    return Accept();
  }
  if (settings.metrics) settings.metrics->ConnectionOpened();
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
  // This runs on the accept strand, so it must not block: one write is tried, and a client that
  // cannot take it just sees the connection close.
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(kReply), ignored);
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

// Returns strong pointers for use outside the lock. Letting go of the last pointer to a session
// runs Forget, which locks the same mutex and would deadlock if that happened in here.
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
  // With nothing open there is nothing to wait for, and an armed timer would only keep the event
  // loop running.
  if (open.empty()) return;
  graceTimer.expires_after(std::chrono::seconds(settings.stopGraceSeconds));
  graceTimer.async_wait([this](const beast::error_code& ec) {
    // Cancelled by Forget because the last session ended within the grace time.
    if (ec) return;
    for (auto& s : Sessions()) s->ForceClose();
  });
}

std::shared_ptr<Session> CloudServer::Impl::IdleVictimLocked() {
  std::shared_ptr<Session> best;
  int bestHeld = 0;
  for (auto& [ptr, weak] : sessions) {
    auto s = weak.lock();
    if (!s || !s->Idle()) continue;
    const auto it = perAddress.find(s->CapKey());
    const int held = it == perAddress.end() ? 0 : it->second;
    if (!best || held > bestHeld) {
      best = std::move(s);
      bestHeld = held;
    }
  }
  if (best) best->ChooseForEviction();
  return best;
}

CloudServer::Impl::ReplyRoom CloudServer::Impl::TakeReply(Session& session, std::size_t n) {
  std::vector<std::shared_ptr<Session>> shed;
  ReplyRoom room = ReplyRoom::Wait;
  {
    std::lock_guard lock(mutex);
    replyPromised -= session.replyWaiting;
    session.replyWaiting = 0;
    const std::size_t limit = settings.maxPendingReplyBytes;
    const std::size_t free = limit - std::min(limit, replyHeld);
    if (n <= free && replyPromised == 0) {
      replyHeld += n;
      session.replyBytes = n;
      return ReplyRoom::Taken;
    }
    if (n <= free && n + replyPromised <= free + replyFreeing) {
      // Others wait for room as well, but there is enough for them and this one.
      replyHeld += n;
      session.replyBytes = n;
      return ReplyRoom::Taken;
    }
    // Close the connections whose clients took nothing for longest until what they hold covers
    // every waiting answer and this one.
    while (replyPromised + n > free + replyFreeing) {
      std::shared_ptr<Session> slowest;
      for (auto& [ptr, weak] : sessions) {
        if (ptr == &session || ptr->replyBytes == 0 || ptr->replyShed) continue;
        if (!slowest || ptr->LastProgress() < slowest->LastProgress())
          if (auto s = weak.lock()) slowest = std::move(s);
      }
      if (!slowest) break;
      slowest->replyShed = true;
      replyFreeing += slowest->replyBytes;
      ++replyDrops;
      shed.push_back(std::move(slowest));
    }
    if (replyPromised + n > free + replyFreeing) {
      room = ReplyRoom::Busy;
    } else {
      replyPromised += n;
      session.replyWaiting = n;
      replyWaiters.push_back(session.weak_from_this());
    }
  }
  if (!shed.empty()) {
    if (settings.metrics) settings.metrics->ConnectionRefused("slow_reader");
    LogThrottled("answers waiting to be read fill the reply budget: closing the slowest readers");
  }
  for (auto& s : shed) s->ForceClose();
  return room;
}

void CloudServer::Impl::CancelReplyWait(Session& session) {
  std::lock_guard lock(mutex);
  replyPromised -= session.replyWaiting;
  session.replyWaiting = 0;
}

void CloudServer::Impl::GiveReply(Session& session) {
  std::vector<std::weak_ptr<Session>> waiters;
  {
    std::lock_guard lock(mutex);
    if (session.replyBytes == 0) return;
    replyHeld -= session.replyBytes;
    if (session.replyShed) replyFreeing -= session.replyBytes;
    session.replyBytes = 0;
    session.replyShed = false;
    waiters.swap(replyWaiters);
  }
  if (destroying) return;
  for (auto& weak : waiters)
    if (auto s = weak.lock()) s->RetryReply();
}

void CloudServer::Impl::EvictionFailed() {
  std::lock_guard lock(mutex);
  if (evicting > 0) --evicting;
}

bool CloudServer::Impl::NearlyFull() {
  std::lock_guard lock(mutex);
  return connections * 10 > settings.maxConnections * 9;
}

void CloudServer::Impl::Forget(Session* session, const std::string& capKey, bool evicted) {
  bool last = false;
  {
    std::lock_guard lock(mutex);
    sessions.erase(session);
    --connections;
    if (evicted && evicting > 0) --evicting;
    if (settings.metrics) settings.metrics->ConnectionClosed();
    auto it = perAddress.find(capKey);
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    last = stopping && sessions.empty();
  }
  if (last && !destroying) asio::post(strand, [this] { graceTimer.cancel(); });
}

// The service is captured by reference and must outlive the server.
CloudServer::CloudServer(CloudService& service, ServerLog& log, ServerSettings settings)
    : CloudServer([&service](std::string_view path, std::string_view body,
                             const std::string& client) { return service.Handle(path, body, client); },
                  log, std::move(settings)) {}

CloudServer::CloudServer(Handler handler, ServerLog& log, ServerSettings settings) {
  std::string bad;
  auto proxies = TrustedProxies::Parse(settings.trustedProxies, bad);
  // A bad entry stops the construction, and the message names the entry.
  if (!proxies) throw std::invalid_argument("'" + bad + "' is not an address or address range");
  impl_ = std::make_unique<Impl>(std::move(handler), log, std::move(settings), std::move(*proxies));
  // A folder that cannot be created is only logged; the function paths work without it.
  if (!impl_->settings.staticDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(impl_->settings.staticDir, ec);
    if (!std::filesystem::is_directory(impl_->settings.staticDir, ec))
      log.Error("static folder " + impl_->settings.staticDir.string() + " cannot be served");
  }
}

// Listen must have returned on its thread by now, as its loop uses Impl. Worker jobs that have not
// started are dropped, and running ones are waited for.
CloudServer::~CloudServer() {
  Stop();
  // Listen() may never have run: the workers still end cleanly.
  impl_->workers.stop();
  impl_->workers.join();
}

// Opens the listening socket and returns its port, or -1 on failure. Each step runs only if the
// one before succeeded, so ec keeps the first error.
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
    // Read back from the socket because port 0 lets the system choose one.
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
    // An exception from a handler leaves run() without stopping the context, so the thread logs it
    // and goes back in; a normal return means no work is left.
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
  // The calling thread is the first of the loop threads, so ioThreads = 4 starts three more.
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
    for (auto& [ptr, weak] : impl_->sessions)
      if (auto s = weak.lock(); s && s->Idle()) ++load.idleConnections;
  }
  load.bufferedBodyBytes = impl_->budget.Held();
  {
    std::lock_guard lock(impl_->mutex);
    load.pendingReplyBytes = impl_->replyHeld;
    load.connectionsDroppedForReplies = impl_->replyDrops;
  }
  load.queuedRequests = impl_->queued.load();
  return load;
}

// Returns at once; the stop itself happens on the strand. Called before Listen, it waits in the
// queue ahead of the first Accept, which then finds stopping set, and Listen returns.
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
