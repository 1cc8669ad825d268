/*
 * Implements a loopback TCP client that writes raw bytes and cuts HTTP answers out of the received
 * stream. The constructor connects in blocking mode and then makes the socket non-blocking, so
 * later waits go through poll with a time limit. Fill is the one place that receives: it appends
 * to a buffer and notes the end of the stream, and Read and ClosedByPeer loop on it until their
 * deadline. Bytes left over after one answer stay buffered for the next Read.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

namespace servertest {

// Any failed step leaves fd_ at -1, which is how Connected tells the caller; nothing is thrown.
RawClient::RawClient(int port, const std::string& sourceAddress) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (!sourceAddress.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &from.sin_addr);
    // The port in from is zero, so the system picks a free one and only the address is fixed.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      Close();
      return;
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    Close();
    return;
  }
  // Without this, small pieces sent one after another could be held back and merged by the TCP
  // stack.
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

RawClient::~RawClient() { Close(); }

// The source gives up its descriptor, otherwise its destructor would close the socket now owned
// here.
RawClient::RawClient(RawClient&& other) noexcept : fd_(other.fd_), in_(std::move(other.in_)), eof_(other.eof_) {
  other.fd_ = -1;
}

void RawClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::size_t RawClient::SendSome(const std::string& bytes) {
  if (fd_ < 0) return 0;
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end
  // the whole test process.
  const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool RawClient::Send(const std::string& bytes) {
  std::size_t done = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fd_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > until) return false;
    // Waits in slices of 100 ms so that the 30 second deadline is looked at again even if the peer
    // never reads.
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 100);
  }
  return fd_ >= 0;
}

bool RawClient::Readable(int timeoutMs) {
  if (!in_.empty() || eof_) return true;
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

// Reads what is there, waiting up to timeoutMs for something; false on a time-out or the end.
bool RawClient::Fill(int timeoutMs) {
  if (fd_ < 0 || eof_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n > 0) {
    in_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // Nothing to read yet is not the end, so callers try again. Any other error, such as a reset, is
  // treated like an orderly close.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  eof_ = true;
  return false;
}

RawResponse RawClient::Read(int timeoutMs, bool toHead) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Clamped at zero because poll takes a negative time-out as "wait for ever".
  auto left = [&] {
    return static_cast<int>(std::max<long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count()));
  };
  std::size_t headEnd;
  // A failed Fill ends the wait only at the end of the stream or the deadline; a poll cut short by
  // a signal goes round again. Bytes received so far stay in in_.
  while ((headEnd = in_.find("\r\n\r\n")) == std::string::npos)
    if (!Fill(left()) && (eof_ || left() == 0)) return {};
  RawResponse r;
  const std::string head = in_.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  // "HTTP/1.1 200" has 12 characters, and the status digits begin at offset 9.
  if (statusLine.size() < 12 || statusLine.compare(0, 5, "HTTP/") != 0) return {};
  r.status = std::atoi(statusLine.c_str() + 9);
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    r.headers[name] = value;
  }
  std::size_t length = 0;
  if (r.status >= 200 && !toHead && r.headers.count("content-length")) length = std::stoul(r.headers["content-length"]);
  // With the blank line found at offset 100 and a Content-Length of 20, the answer takes 100 + 4 +
  // 20 = 124 bytes. Only those are erased below, so a pipelined answer behind it survives.
  const std::size_t total = headEnd + 4 + length;
  while (in_.size() < total)
    if (!Fill(left()) && (eof_ || left() == 0)) return {};
  r.body = in_.substr(headEnd + 4, length);
  in_.erase(0, total);
  return r;
}

bool RawClient::ClosedByPeer(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!eof_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The result is ignored because only eof_ decides; data that arrives is dropped and the loop
    // goes on with the time left.
    Fill(static_cast<int>(left.count()));
    in_.clear();
  }
  return true;
}

long RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read again, so that the result is the limit really in force even if raising it failed.
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur == RLIM_INFINITY ? 1'000'000 : static_cast<long>(limit.rlim_cur);
}

}  // namespace servertest
