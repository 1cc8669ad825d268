#pragma once
// The reference backend the "road" scene runs against: brevantix-cloud's service on a free loopback port, with
// its database and mail outbox in a temporary folder that goes with it.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace server {
class SqliteStorage;
class OutboxMailer;
class CloudService;
class CloudServer;
class ServerLog;
class SystemClock;
}  // namespace server

class RoadBackend {
 public:
  RoadBackend();
  ~RoadBackend();
  RoadBackend(const RoadBackend&) = delete;
  RoadBackend& operator=(const RoadBackend&) = delete;
  // Binds and starts listening; false (with a line on stderr) when it cannot.
  bool Start();
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<server::ServerLog> log_;
  std::unique_ptr<server::SystemClock> clock_;
  std::unique_ptr<server::SqliteStorage> storage_;
  std::unique_ptr<server::OutboxMailer> mailer_;
  std::unique_ptr<server::CloudService> service_;
  std::unique_ptr<server::CloudServer> server_;
  std::thread listener_;
  int port_ = -1;
};
