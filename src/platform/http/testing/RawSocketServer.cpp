/*
 * One background thread polls a wake pipe, the listening socket and the accepted connections, and
 * gathers the bytes that arrive on each. If a reply was given, it goes out once per connection,
 * when a whole request is in. The vectors clients, received and answered grow together and never
 * shrink, so an index names the same connection for the server's whole life. The mutex covers what
 * the accessors read from other threads, and the destructor stops the thread through the pipe
 * before it closes the sockets.
 */
#include "platform/http/testing/RawSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::testing {
namespace {

// True once text holds the header block and as many body bytes as its Content-Length asks for.
bool WholeRequest(const std::string& text) {
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  size_t length = 0;
  std::string lower = text.substr(0, end);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The leading line break makes the match start at a header name. The pattern is 17 characters
  // long, so the number is read from just behind the colon; without the header the length stays 0.
  if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos)
    length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
  // With the blank line found at 40 and a length of 5, the request is whole at 40 + 4 + 5 = 49
  // bytes.
  return text.size() >= end + 4 + length;
}

}  // namespace

struct RawSocketServer::Impl {
  int listenFd = -1;
  int wake[2] = {-1, -1};
  std::optional<std::string> reply;
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<std::string> received;
  std::vector<int> clients;
  std::vector<bool> answered;

  void Run() {
    for (;;) {
      std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listenFd, POLLIN, 0}};
      // A closed connection keeps its slot as -1, which poll ignores, so entry i always belongs to
      // client i - 2.
      for (int c : clients) fds.push_back({c, static_cast<short>(c >= 0 ? POLLIN : 0), 0});
      // A signal can interrupt poll; revents means nothing then, so the round starts again.
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) return;
      if (fds[1].revents & POLLIN) {
        const int c = ::accept(listenFd, nullptr, nullptr);
        if (c >= 0) {
          std::lock_guard lock(mutex);
          clients.push_back(c);
          received.emplace_back();
          answered.push_back(false);
        }
      }
      // The bound is fds, not clients: a connection accepted just above has no poll entry until
      // the next round.
      for (size_t i = 2; i < fds.size(); ++i) {
        const size_t k = i - 2;
        if (clients[k] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t n = ::read(clients[k], buf, sizeof buf);
        std::lock_guard lock(mutex);
        // 0 means the peer closed, a negative value an error; either way the bytes received so far
        // are kept.
        if (n <= 0) {
          ::close(clients[k]);
          clients[k] = -1;
          continue;
        }
        received[k].append(buf, static_cast<size_t>(n));
        if (reply && !answered[k] && WholeRequest(received[k])) {
          answered[k] = true;
          // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that
          // would end the process. Shutting down only the sending side marks the end of the reply
          // while later bytes can still be read.
          [[maybe_unused]] const ssize_t w = ::send(clients[k], reply->data(), reply->size(), MSG_NOSIGNAL);
          ::shutdown(clients[k], SHUT_WR);
        }
      }
    }
  }
};

RawSocketServer::RawSocketServer(std::optional<std::string> reply) : impl_(std::make_unique<Impl>()) {
  impl_->reply = std::move(reply);
  impl_->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (impl_->listenFd < 0 || ::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(impl_->listenFd, 1024) != 0 ||
      ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe(impl_->wake) != 0) {
    if (impl_->listenFd >= 0) ::close(impl_->listenFd);
    throw std::runtime_error("raw socket server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  impl_->thread = std::thread([this] { impl_->Run(); });
}

RawSocketServer::~RawSocketServer() {
  // The byte makes the endless poll return and Run leave its loop; the join must come before the
  // closes, as the thread uses these descriptors.
  [[maybe_unused]] const ssize_t w = ::write(impl_->wake[1], "x", 1);
  impl_->thread.join();
  for (int c : impl_->clients)
    if (c >= 0) ::close(c);
  ::close(impl_->listenFd);
  ::close(impl_->wake[0]);
  ::close(impl_->wake[1]);
}

// Closed connections count too, since their slots stay.
size_t RawSocketServer::Accepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->clients.size();
}

std::vector<std::string> RawSocketServer::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::string RawSocketServer::Reply(int status, const std::string& body, const std::string& contentType) {
  return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace platform::testing
