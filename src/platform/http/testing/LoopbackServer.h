#pragma once
// A real HTTP server on 127.0.0.1 (any free port) for tests and benchmarks: routes answer from handlers that
// run on the server's threads, and every request is recorded. Routes may be added while it runs.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/HttpClient.h"

namespace platform::testing {

struct LoopbackRequest {
  std::string method;
  std::string path;
  HttpHeaders headers;
  std::string body;
  std::string Header(const std::string& name) const;
};

struct LoopbackReply {
  LoopbackReply(int status_ = 200, std::string body_ = {}, std::string contentType_ = "application/json",
                HttpHeaders headers_ = {})
      : status(status_), body(std::move(body_)), contentType(std::move(contentType_)), headers(std::move(headers_)) {}
  int status;
  std::string body;
  std::string contentType;
  HttpHeaders headers;
};

class LoopbackServer {
 public:
  using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;
  // A certificate chain and its key, both PEM.
  struct TlsFiles {
    std::string certFile;
    std::string keyFile;
  };
  // Starts listening at once; unknown paths answer 404.
  LoopbackServer();
  // The same over TLS with the given certificate.
  explicit LoopbackServer(const TlsFiles& tls);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // method "*" matches any method.
  void Route(const std::string& method, const std::string& path, Handler handler);
  // A chain /hop/N -> /hop/N-1 -> ... -> /hop/0, which answers 200 "arrived".
  void AddRedirectChain(int redirectStatus = 302);

  int Port() const { return port_; }
  std::string Origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  std::string Url(const std::string& path) const { return Origin() + path; }
  std::vector<LoopbackRequest> Requests() const;
  size_t RequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string scheme_;
  int port_ = 0;
};

}  // namespace platform::testing
