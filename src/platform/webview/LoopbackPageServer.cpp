/*
 * Answers HTTP requests from a map of pages kept in memory, doing its work in steps driven by
 * repeated calls to Poll. Start opens the listening socket. Poll then accepts waiting clients,
 * reads until a request's header is complete, has Answer build the reply and sends what the socket
 * will take, carrying the rest over in the client's record. An empty out means the client is still
 * being read, a filled one that it is being answered.
 */
#include "platform/webview/LoopbackPageServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::webview {
namespace {
// A receive adds at most 4096 bytes to a request still within this limit, so a client's buffer
// stops growing at 20480 bytes or below.
constexpr size_t kMaxRequest = 16 * 1024;
// Polls (frames) a client may take to send its request and read the answer before it is dropped.
constexpr int kMaxPolls = 3000;
}  // namespace

LoopbackPageServer::~LoopbackPageServer() {
  for (auto& c : clients_) ::close(c.fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

// A second call while listening changes nothing and keeps the port.
bool LoopbackPageServer::Start(std::string& error) {
  if (listenFd_ >= 0) return true;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // Port 0 lets the kernel choose, so the number has to be read back with getsockname before
  // Origin can name it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The text is taken before close, which may overwrite errno.
    error = std::string("loopback listen: ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  port_ = ntohs(addr.sin_port);
  return true;
}

std::string LoopbackPageServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackPageServer::Poll() {
  if (listenFd_ < 0) return;
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    clients_.push_back({fd, {}, {}, 0, 0});
  }
  for (auto& c : clients_) {
    ++c.polls;
    if (c.out.empty()) {
      char buf[4096];
      for (;;) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
          c.in.append(buf, static_cast<size_t>(n));
          if (c.in.size() > kMaxRequest) break;
          continue;
        }
        // The drop comes at the end of this pass, so a full request that arrived just before the
        // close still gets one try at its answer.
        if (n == 0) c.polls = kMaxPolls;  // closed before asking
        break;
      }
      if (c.in.find("\r\n\r\n") != std::string::npos || c.in.size() > kMaxRequest) Answer(c);
    }
    while (!c.out.empty() && c.sent < c.out.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
      // would end the program.
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      c.sent += static_cast<size_t>(n);
    }
  }
  // Walks backwards because erase shifts the later entries down, and those have been handled
  // already.
  for (size_t i = clients_.size(); i-- > 0;) {
    Client& c = clients_[i];
    const bool done = !c.out.empty() && c.sent >= c.out.size();
    if (done || c.polls >= kMaxPolls) {
      ::close(c.fd);
      clients_.erase(clients_.begin() + static_cast<long>(i));
    }
  }
}

void LoopbackPageServer::Answer(Client& c) {
  std::string status = "400 Bad Request", body = "bad request\n", type = "text/plain; charset=utf-8";
  const size_t sp1 = c.in.find(' ');
  // For "GET /feed?x=1 HTTP/1.1" the spaces are at 3 and 13, the path is cut to "/feed?x=1" and
  // then to "/feed" for the lookup. Fewer than two spaces leaves the 400 answer in place.
  const size_t sp2 = sp1 == std::string::npos ? sp1 : c.in.find(' ', sp1 + 1);
  if (c.in.size() <= kMaxRequest && sp2 != std::string::npos) {
    const std::string method = c.in.substr(0, sp1);
    std::string path = c.in.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find_first_of("?#"));
    if (method != "GET" && method != "HEAD") {
      status = "405 Method Not Allowed";
      body = "GET only\n";
    } else if (auto it = pages_.find(path); it != pages_.end()) {
      status = "200 OK";
      body = method == "HEAD" ? "" : it->second;
      type = "text/html; charset=utf-8";
      ++served_;
    } else {
      status = "404 Not Found";
      body = "not found\n";
    }
  }
  c.out = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace platform::webview
