#pragma once
// Serves a few fixed pages over HTTP on 127.0.0.1, for development feeds that need no outside service. It
// answers from Poll(), called once a frame on the main thread (no thread of its own); non-blocking throughout,
// and a client that sends too much or too slowly is dropped.
#include <map>
#include <string>
#include <vector>

namespace platform::webview {

class LoopbackPageServer {
 public:
  LoopbackPageServer() = default;
  ~LoopbackPageServer();
  LoopbackPageServer(const LoopbackPageServer&) = delete;
  LoopbackPageServer& operator=(const LoopbackPageServer&) = delete;

  // Path ("/feed") -> HTML text. Set before or after Start.
  void SetPage(const std::string& path, std::string html) { pages_[path] = std::move(html); }
  // Listens on an ephemeral loopback port; false with the reason in `error`.
  bool Start(std::string& error);
  // Accepts and answers whatever is ready; never blocks.
  void Poll();
  int Port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string Origin() const;
  bool Running() const { return listenFd_ >= 0; }
  int Served() const { return served_; }

 private:
  struct Client {
    int fd;
    std::string in;
    std::string out;
    size_t sent = 0;
    int polls = 0;
  };
  void Answer(Client& c);

  int listenFd_ = -1;
  int port_ = 0;
  int served_ = 0;
  std::map<std::string, std::string> pages_;
  std::vector<Client> clients_;
};

}  // namespace platform::webview
