#pragma once
// A port on 127.0.0.1 where a TCP handshake never completes: the listener's queue is kept full and nothing is
// ever accepted, so new connection attempts go unanswered, as with a host that drops packets.
#include <string>
#include <vector>

namespace platform::testing {

// A port on 127.0.0.1 that nothing listens on (bound for a moment to learn a free one, then released).
int ClosedPort();

class StalledListener {
 public:
  StalledListener();
  ~StalledListener();
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;

  int Port() const { return port_; }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int listenFd_ = -1;
  std::vector<int> fillers_;
  int port_ = 0;
};

}  // namespace platform::testing
