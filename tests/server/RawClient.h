#pragma once
// A plain TCP client for the transport tests: sends exactly the bytes a test wants (slow,
// malformed, pipelined) and reads HTTP/1.1 answers back, every wait bounded.
#include <map>
#include <string>

namespace servertest {

struct RawResponse {
  int status = 0;  // 0: no complete answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RawClient {
 public:
  // Connects to 127.0.0.1:port, from sourceAddress (another loopback address) when given.
  explicit RawClient(int port, const std::string& sourceAddress = "");
  ~RawClient();
  RawClient(RawClient&& other) noexcept;
  RawClient& operator=(RawClient&&) = delete;
  RawClient(const RawClient&) = delete;

  bool Connected() const { return fd_ >= 0; }
  // False once the connection is broken.
  bool Send(const std::string& bytes);
  // Sends as much of bytes as the socket takes now, without waiting; the count sent.
  std::size_t SendSome(const std::string& bytes);
  // Waits up to timeoutMs for data to read.
  bool Readable(int timeoutMs);
  // One answer (1xx answers included), or status 0 when none arrives within timeoutMs; an
  // answer to HEAD (toHead) has no body whatever its Content-Length says.
  RawResponse Read(int timeoutMs = 30'000, bool toHead = false);
  // True when the server closes (or resets) the connection within timeoutMs; answers on the
  // way are read and dropped.
  bool ClosedByPeer(int timeoutMs = 30'000);
  void Close();

 private:
  bool Fill(int timeoutMs);

  int fd_ = -1;
  std::string in_;
  bool eof_ = false;
};

// Raises the descriptor limit as far as allowed; returns the limit now in force.
long RaiseDescriptorLimit();

}  // namespace servertest
