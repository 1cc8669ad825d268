#pragma once
// What the listening side and the connections of CloudServer share; internal to it.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/CappedBody.h"
#include "server/CloudServer.h"
#include "server/StaticFiles.h"
#include "server/TrustedProxies.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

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
        workers(static_cast<std::size_t>(std::max(1, this->settings.threads))),
        requestIdPrefix(NewRequestIdPrefix()) {}

  static std::string NewRequestIdPrefix();
  std::string NextRequestId() { return requestIdPrefix + std::to_string(++requestCounter); }

  ~Impl() { destroying = true; }

  void Accept();
  void OnAccept(const beast::error_code& ec, tcp::socket socket);
  void BeginStop();
  void Forget(Session* session, const std::string& capKey, bool evicted);
  // An idle session to close for a new client when the server is full: one of the address that
  // holds the most connections. Null when every connection has a request under way.
  std::shared_ptr<Session> IdleVictimLocked();
  void EvictionFailed();
  // Over nine tenths of the connection cap in use.
  bool NearlyFull();
  std::vector<std::shared_ptr<Session>> Sessions();
  void RefuseConnection(tcp::socket& socket);
  // Takes n bytes of the reply budget for session. When they do not fit, closes the connections
  // whose clients made no read progress for longest until enough is on its way back, and leaves
  // session waiting: it is called back (RetryReply) once bytes are given back.
  // Room that closing connections cannot make in time is refused (Busy): answers made but waiting
  // stay within what is on its way back, so they too are bounded by the budget.
  enum class ReplyRoom { Taken, Wait, Busy };
  ReplyRoom TakeReply(Session& session, std::size_t n);
  void GiveReply(Session& session);
  void CancelReplyWait(Session& session);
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
  int evicting = 0;  // connections counted that an eviction is closing
  std::chrono::steady_clock::time_point lastThrottledLog{};
  std::atomic<bool> destroying{false};

  BodyBudget budget;
  // Reply budget, under mutex: bytes held, bytes of connections being closed to free them, and
  // the sessions waiting for room.
  std::size_t replyHeld = 0;
  std::size_t replyFreeing = 0;
  std::size_t replyPromised = 0;  // to the waiting sessions
  int replyDrops = 0;
  std::vector<std::weak_ptr<Session>> replyWaiters;
  std::atomic<std::size_t> queued{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> stopRequested{false};

  asio::io_context ioc;
  asio::strand<asio::io_context::executor_type> strand;
  tcp::acceptor acceptor;
  asio::steady_timer graceTimer;
  asio::steady_timer acceptRetry;
  asio::thread_pool workers;
  // Request ids: a random prefix per process and a counter.
  std::string requestIdPrefix;
  std::atomic<std::uint64_t> requestCounter{0};
};

}  // namespace server
