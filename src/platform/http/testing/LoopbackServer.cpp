#include "platform/http/testing/LoopbackServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::testing {

std::string LoopbackRequest::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

struct LoopbackServer::Impl {
  std::unique_ptr<httplib::Server> owned;
  httplib::Server& server;
  explicit Impl(std::unique_ptr<httplib::Server> s) : owned(std::move(s)), server(*owned) {}
  std::thread thread;
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Handler> routes;
  std::vector<LoopbackRequest> requests;

  void Dispatch(const httplib::Request& in, httplib::Response& out) {
    LoopbackRequest req{in.method, in.path, {}, in.body};
    for (const auto& [k, v] : in.headers) req.headers.emplace_back(k, v);
    Handler handler;
    {
      std::lock_guard lock(mutex);
      requests.push_back(req);
      auto it = routes.find({in.method, in.path});
      if (it == routes.end()) it = routes.find({"*", in.path});
      if (it != routes.end()) handler = it->second;
    }
    LoopbackReply reply;
    if (handler) reply = handler(req);
    else reply = {404, "{\"error\":\"no such path\"}"};
    out.status = reply.status;
    for (const auto& [k, v] : reply.headers) out.set_header(k, v);
    out.set_content(reply.body, reply.contentType.c_str());
  }
};

LoopbackServer::LoopbackServer() : LoopbackServer(TlsFiles{}) {}

namespace {
std::unique_ptr<httplib::Server> MakeServer(const LoopbackServer::TlsFiles& tls) {
  if (tls.certFile.empty()) return std::make_unique<httplib::Server>();
  auto server = std::make_unique<httplib::SSLServer>(tls.certFile.c_str(), tls.keyFile.c_str());
  if (!server->is_valid()) throw std::runtime_error("loopback server: cannot load " + tls.certFile);
  return server;
}
}  // namespace

LoopbackServer::LoopbackServer(const TlsFiles& tls)
    : impl_(std::make_unique<Impl>(MakeServer(tls))), scheme_(tls.certFile.empty() ? "http" : "https") {
  auto dispatch = [this](const httplib::Request& in, httplib::Response& out) { impl_->Dispatch(in, out); };
  // Enough workers that many concurrent keep-alive connections are served at once, and a short keep-alive so a
  // client that outlives the server delays its shutdown only briefly.
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  impl_->server.set_keep_alive_timeout(1);
  impl_->server.set_keep_alive_max_count(100);
  // Headers and body go out in separate writes; with Nagle's algorithm each reply would wait on a delayed ACK.
  impl_->server.set_tcp_nodelay(true);
  impl_->server.Get(".*", dispatch);
  impl_->server.Post(".*", dispatch);
  impl_->server.Put(".*", dispatch);
  impl_->server.Delete(".*", dispatch);
  impl_->server.Patch(".*", dispatch);
  int listenFd = -1;
  impl_->server.set_socket_options([&listenFd](socket_t sock) {
    httplib::default_socket_options(sock);
    listenFd = sock;
  });
  port_ = impl_->server.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
  // The library listens with a backlog of 5: a burst of connections would lose SYNs and wait out TCP's
  // retransmission back-off. Listening again on Linux only enlarges the queue.
  if (listenFd >= 0) ::listen(listenFd, 1024);
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
  // stop() before the accept loop has begun would be lost and the loop would never end.
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void LoopbackServer::Route(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{method, path}] = std::move(handler);
}

void LoopbackServer::AddRedirectChain(int redirectStatus) {
  for (int n = 0; n <= 40; ++n)
    Route("*", "/hop/" + std::to_string(n), [n, redirectStatus](const LoopbackRequest&) {
      if (n == 0) return LoopbackReply{200, "arrived", "text/plain", {}};
      return LoopbackReply{redirectStatus, "", "text/plain", {{"Location", "/hop/" + std::to_string(n - 1)}}};
    });
}

std::vector<LoopbackRequest> LoopbackServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

}  // namespace platform::testing
