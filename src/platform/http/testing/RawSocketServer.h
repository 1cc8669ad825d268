#pragma once
// A bare TCP listener on 127.0.0.1 for what a real HTTP server will not do: accept connections and never
// answer (a hung backend), or answer every request with fixed bytes while keeping the exact bytes received.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

class RawSocketServer {
 public:
  // Without a reply it stays silent; with one, it sends it once a whole request (headers plus
  // Content-Length bytes of body) has arrived, then closes the connection.
  explicit RawSocketServer(std::optional<std::string> reply = std::nullopt);
  ~RawSocketServer();
  RawSocketServer(const RawSocketServer&) = delete;
  RawSocketServer& operator=(const RawSocketServer&) = delete;

  int Port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  size_t Accepted() const;
  // Bytes received on each connection so far, in order of acceptance.
  std::vector<std::string> Received() const;
  // An HTTP/1.1 reply with a body and its length.
  static std::string Reply(int status, const std::string& body, const std::string& contentType = "application/json");

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace platform::testing
