#pragma once
// HTTP front of the backend: the cloud functions by POST, the update manifest and any other
// static file by GET. One event loop on a few threads holds every connection, however slow; the
// functions themselves (password hashes, database calls) run on a bounded pool of workers, and so
// does GET /readyz, which asks the storage whether it can take writes.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/CloudService.h"
#include "server/ServerLog.h"
#include "server/ServerMetrics.h"

namespace server {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0: any free port
  int threads = 16;   // workers running the functions
  int ioThreads = 2;  // threads of the event loop
  std::size_t maxBodyBytes = 64 * 1024;  // after removing the chunked coding
  std::size_t maxHeaderBytes = 16 * 1024;  // request line and header fields together
  std::size_t maxBufferedBodyBytes = 64u << 20;  // every request body in memory at once
  // Answers not yet written, held in memory until their client reads them: for one connection
  // (a reply larger than this is refused with 503) and for all; past the total, the connections
  // whose clients read slowest are closed first.
  std::size_t maxPendingReplyBytesPerConnection = 16u << 20;
  std::size_t maxPendingReplyBytes = 128u << 20;
  std::size_t maxQueuedRequests = 1024;  // running on a worker or waiting for one
  int maxConnections = 4096;
  int maxConnectionsPerAddress = 128;  // trusted proxies are exempt
  // IPv6 addresses count per network of this many bits (IPv4 per address), here and in the
  // service's limits.
  int ipv6PrefixBits = 64;
  std::filesystem::path staticDir;  // empty: no static files
  bool accessLog = true;
  // Deadlines for a whole phase of a request, however the bytes trickle in.
  int headTimeoutSeconds = 10;
  int bodyTimeoutSeconds = 10;
  int writeTimeoutSeconds = 10;
  int keepAliveSeconds = 5;  // idle time between requests on one connection
  int stopGraceSeconds = 10;  // how long Stop() lets requests in flight finish
  std::vector<std::string> trustedProxies;  // addresses or ranges whose X-Forwarded-For is believed
  // Counted into when given (must outlive the server). GET /metrics on this port only when
  // metricsOnPublicPort: the exposition normally has a listen address of its own.
  ServerMetrics* metrics = nullptr;
  bool metricsOnPublicPort = false;
  // Function replies of at least kGzipMinBytes are compressed for clients that accept gzip.
  bool gzip = true;
};

class CloudServer {
 public:
  // Runs one function call (or "/readyz" with an empty body) on a worker: path, body, client address.
  using Handler = std::function<Reply(std::string_view, std::string_view, const std::string&)>;

  // Throws std::invalid_argument when a trusted proxy entry is not an address or range.
  CloudServer(CloudService& service, ServerLog& log, ServerSettings settings);
  CloudServer(Handler handler, ServerLog& log, ServerSettings settings);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // Binds the listening socket; returns the port, or -1 (with a log line) when it cannot.
  int Bind();
  // Serves until Stop() and every request in flight is answered; false when it could not run.
  bool Listen();
  // Stops accepting, closes idle connections and lets requests in flight finish. Safe from any
  // thread, also before Listen().
  void Stop();
  int Port() const { return port_; }

  // What the server holds right now; for operators' checks and tests that wait for a state.
  struct Load {
    int connections = 0;
    int idleConnections = 0;  // waiting for a request: what a full server closes for a newcomer
    std::size_t bufferedBodyBytes = 0;
    std::size_t pendingReplyBytes = 0;  // answers waiting for their clients to read them
    int connectionsDroppedForReplies = 0;  // slow readers closed to keep within the budget, ever
    std::size_t queuedRequests = 0;
  };
  Load CurrentLoad() const;

  // Writes the manifest an up-to-date app expects when the static folder has none.
  static void EnsureDefaultManifest(const std::filesystem::path& staticDir, ServerLog& log);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int port_ = -1;
};

}  // namespace server
