#pragma once
// HTTP front of the backend (cpp-httplib): the cloud functions by POST, the update manifest and
// any other static file by GET, with body-size, timeout and error handling around them.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "server/CloudService.h"
#include "server/ServerLog.h"

namespace httplib {
class Server;
}

namespace server {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0: any free port
  int threads = 16;
  std::size_t maxBodyBytes = 64 * 1024;
  std::filesystem::path staticDir;  // empty: no static files
  bool accessLog = true;
  int readTimeoutSeconds = 10;
  int keepAliveSeconds = 5;
};

class CloudServer {
 public:
  CloudServer(CloudService& service, ServerLog& log, ServerSettings settings);
  ~CloudServer();
  CloudServer(const CloudServer&) = delete;
  CloudServer& operator=(const CloudServer&) = delete;

  // Binds the listening socket; returns the port, or -1 (with a log line) when it cannot.
  int Bind();
  // Serves until Stop(); false when the server could not run.
  bool Listen();
  void Stop();
  int Port() const { return port_; }

  // Writes the manifest an up-to-date app expects when the static folder has none.
  static void EnsureDefaultManifest(const std::filesystem::path& staticDir, ServerLog& log);

 private:
  void Route();

  CloudService& service_;
  ServerLog& log_;
  ServerSettings settings_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = -1;
};

}  // namespace server
