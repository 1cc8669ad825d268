#pragma once
// The reference backend the "road" scene runs against: brevantix-cloud's service on a free loopback port, with
// its database and mail outbox in a temporary folder that goes with it.
#include <filesystem>
#include <memory>
#include <string>

namespace server {
class ServerLog;
class SystemClock;
namespace testing {
class LocalBackend;
}
}  // namespace server

class RoadBackend {
 public:
  RoadBackend();
  ~RoadBackend();
  RoadBackend(const RoadBackend&) = delete;
  RoadBackend& operator=(const RoadBackend&) = delete;
  // Binds and starts listening; false (with a line on stderr) when it cannot.
  bool Start();
  std::string Origin() const;
  const std::filesystem::path& Dir() const;

 private:
  std::unique_ptr<server::ServerLog> log_;
  std::unique_ptr<server::SystemClock> clock_;
  std::unique_ptr<server::testing::LocalBackend> backend_;
};
