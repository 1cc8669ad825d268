#pragma once
// One client connection of CloudServer; internal to it.
#include <boost/beast/http.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "server/ServerCore.h"

namespace server {

namespace http = beast::http;

// One client connection: reads one request at a time (so pipelined requests are answered in
// order), hands function calls to the workers and writes the answers.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(CloudServer::Impl& srv, tcp::socket&& socket, std::string peer, std::string capKey)
      : srv_(srv),
        stream_(std::move(socket)),
        buffer_(srv.settings.maxHeaderBytes + 16 * 1024),
        peer_(std::move(peer)),
        capKey_(std::move(capKey)),
        replyWait_(stream_.get_executor()) {}
  ~Session() {
    srv_.CancelReplyWait(*this);
    srv_.GiveReply(*this);
    srv_.Forget(this, capKey_, evicted_);
  }

  void Start();

  // On stop: a connection that has no request under way, or is only being drained, is closed at once.
  void StopIdle();

  void ForceClose();

  // Waiting for the first byte of a request (a new or a kept-alive connection): what a full server
  // closes first to let a new client in.
  bool Idle() const { return idle_ && !chosen_; }
  void ChooseForEviction() { chosen_ = true; }
  const std::string& CapKey() const { return capKey_; }
  // Closes the connection if it is still idle when its turn comes; the server counted on it.
  void Evict();

  // Reply budget bookkeeping, guarded by the server's mutex.
  std::size_t replyBytes = 0;
  bool replyShed = false;
  std::size_t replyWaiting = 0;  // promised while this session waits for room
  // When the client last took bytes of an answer (steady clock, ns): the slowest reader is the
  // one whose answer stood still for longest.
  std::int64_t LastProgress() const { return progress_.load(std::memory_order_relaxed); }
  // There may be room for the answer that waits for the reply budget.
  void RetryReply();

 private:
  enum class Phase { Idle, Head, Body, Busy, Writing, Closing, Closed };
  struct Answer {
    int status;
    std::string text;
    std::int64_t retryAfterSeconds;
    bool gzip;
  };

  const ServerSettings& S() const { return srv_.settings; }

  void NextRequest();
  void ReadHead();
  void OnHead(const beast::error_code& ec);
  void ReadBody();
  void FailRead(const beast::error_code& ec);
  void Dispatch();
  void Refuse(int status, std::int64_t retryAfter = 0, const char* bodyCause = nullptr);
  // Hands the call to a worker; its reply is serialised (and compressed) there.
  void RunOnWorker(CappedBody::value_type body);
  // Sends the worker's answer once it fits the reply budgets.
  void SendAnswer();
  void SendJson(int status, const nlohmann::ordered_json& body, std::int64_t retryAfter = 0, const char* allow = nullptr);
  template <class Message>
  void Common(Message& res, const char* cacheControl);
  void SendText(int status, std::string text, std::int64_t retryAfter = 0, const char* allow = nullptr,
                const char* contentType = nullptr, bool gzipped = false);
  void BeginRequest();
  void TakeRequestId();
  void SendFile(const std::filesystem::path& file);
  template <class Body>
  void Send(http::response<Body>&& res);
  template <class Message, class Serializer>
  void WriteSome(std::shared_ptr<Message> message, std::shared_ptr<Serializer> serializer, bool keep);
  void Progressed();
  void OnWritten(const beast::error_code& ec, bool keep);
  void CloseGracefully();
  void Drain();
  void CloseNow();

  CloudServer::Impl& srv_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<CappedBody>> parser_;
  const std::string peer_;
  const std::string capKey_;
  std::string client_;
  std::string method_;
  std::string path_;
  Phase phase_ = Phase::Idle;
  unsigned version_ = 11;
  int status_ = 0;
  bool first_ = true;
  bool head_ = false;
  bool keepAlive_ = false;
  bool closeAfter_ = false;
  std::size_t drained_ = 0;
  // Of the request under way, for the log and the metrics.
  std::chrono::steady_clock::time_point start_{};
  std::string requestId_;
  std::string_view route_ = "other";
  std::string cause_;
  std::uint64_t bytes_ = 0;
  bool acceptsGzip_ = false;
  bool gzipped_ = false;
  std::atomic<bool> idle_{true};
  std::atomic<bool> chosen_{false};
  bool evicted_ = false;
  std::optional<Answer> answer_;  // a worker's answer waiting for the reply budget
  std::atomic<std::int64_t> progress_{0};
  // Keeps a session waiting for the reply budget alive until RetryReply or a close cancels it.
  asio::steady_timer replyWait_;
};

}  // namespace server
