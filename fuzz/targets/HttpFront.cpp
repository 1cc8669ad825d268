// The backend's HTTP front end through a real socket: whatever bytes a client sends, every answer on the
// connection is a well-formed HTTP/1.1 status line, no request reaches a function with a body over the bound,
// and the server keeps serving the next client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "FuzzCheck.h"
#include "server/CloudServer.h"

namespace {

constexpr std::size_t kMaxBody = 4096;
std::atomic<std::size_t> largestBody{0};

struct Front {
  server::ServerLog log{[](server::LogLevel, std::string_view) {}};
  std::unique_ptr<server::CloudServer> server;
  std::thread loop;
  int port = -1;

  Front() {
    server::ServerSettings s;
    s.port = 0;
    s.threads = 2;
    s.ioThreads = 1;
    s.maxBodyBytes = kMaxBody;
    s.accessLog = false;
    s.headTimeoutSeconds = 2;
    s.bodyTimeoutSeconds = 2;
    s.keepAliveSeconds = 2;
    server = std::make_unique<server::CloudServer>(
        [](std::string_view, std::string_view body, const std::string&) {
          std::size_t seen = largestBody.load();
          while (body.size() > seen && !largestBody.compare_exchange_weak(seen, body.size())) {
          }
          return server::Reply(200, {{"state", "ok"}, {"bytes", body.size()}});
        },
        log, s);
    port = server->Bind();
    FUZZ_CHECK(port > 0);
    loop = std::thread([this] { server->Listen(); });
  }
  ~Front() {
    server->Stop();
    loop.join();
  }
};

Front& Shared() {
  static Front front;
  return front;
}

// Sends the bytes, half-closes, and reads what comes back until the server closes (or goes quiet).
std::string Exchange(int port, std::string_view bytes) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  FUZZ_CHECK(fd >= 0);
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  FUZZ_CHECK(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early on a bad request
    sent += static_cast<size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  std::string reply;
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

void CheckStatusLines(const std::string& reply) {
  // Each answer on the connection starts with a status line; the bodies we send are JSON without it.
  size_t at = 0;
  while ((at = reply.find("HTTP/", at)) != std::string::npos) {
    FUZZ_CHECK(reply.compare(at, 9, "HTTP/1.1 ") == 0 || reply.compare(at, 9, "HTTP/1.0 ") == 0);
    FUZZ_CHECK(at + 12 <= reply.size());
    for (size_t i = at + 9; i < at + 12; ++i) FUZZ_CHECK(reply[i] >= '0' && reply[i] <= '9');
    FUZZ_CHECK(reply[at + 9] >= '1' && reply[at + 9] <= '5');
    at += 12;
  }
  if (!reply.empty()) FUZZ_CHECK(reply.rfind("HTTP/1.", 0) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Front& front = Shared();
  CheckStatusLines(Exchange(front.port, fuzz::Text(data, size)));
  FUZZ_CHECK(largestBody.load() <= kMaxBody);

  // The next client is served as ever.
  const std::string ok = Exchange(front.port,
                                  "POST /gameAddSportData HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
  FUZZ_CHECK(ok.rfind("HTTP/1.1 200", 0) == 0);
  return 0;
}
