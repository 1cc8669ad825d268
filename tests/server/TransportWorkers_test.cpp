// The transport's side of the function calls: what a handler's reply becomes on the wire, and
// the worker pool that runs them apart from the event loop.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "RawClient.h"
#include "TestServer.h"
#include "wire/CloudRecords.h"
#include "server/CloudServer.h"

namespace servertest {
namespace {

std::string Post(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server around a handler the test writes; the handler may hold its workers until Release().
class WithHandler : public ::testing::Test {
 protected:
  void Start(server::CloudServer::Handler handler, int workers = 2, std::size_t queue = 1024) {
    server::ServerSettings s;
    s.port = 0;
    s.threads = workers;
    s.maxQueuedRequests = queue;
    s.staticDir = dir.Path() / "static";
    server::CloudServer::EnsureDefaultManifest(s.staticDir, log.Log());
    srv = std::make_unique<server::CloudServer>(std::move(handler), log.Log(), s);
    ASSERT_GT(srv->Bind(), 0);
    listener = std::thread([this] { srv->Listen(); });
  }
  void TearDown() override {
    Release();
    if (srv) srv->Stop();
    if (listener.joinable()) listener.join();
  }
  // Blocks the calling worker until Release().
  void Hold() {
    std::unique_lock lock(mutex);
    ++held;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  }
  bool WaitHeld(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return held >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  int Port() const { return srv->Port(); }

  TempDir dir;
  server::CapturedLog log;
  std::unique_ptr<server::CloudServer> srv;
  std::thread listener;
  std::mutex mutex;
  std::condition_variable changed;
  int held = 0;
  bool released = false;
};

TEST_F(WithHandler, AReadyMadeJsonBodyIsSentAsItIs) {
  Start([](std::string_view path, std::string_view, const std::string&) {
    server::Reply r;
    r.status = path == CloudFunPath::gameLogIn ? 429 : 200;
    r.body = {{"state", "ignored"}};
    r.rawJson = R"({"affectedDocs":1,"data":[{"_id":"a"}]})";
    r.retryAfterSeconds = path == CloudFunPath::gameLogIn ? 17 : 0;
    return r;
  });
  RawClient c(Port());
  c.Send(Post(CloudFunPath::gameGetSportData, "{}") + Post(CloudFunPath::gameLogIn, "{}"));
  const auto query = c.Read();
  EXPECT_EQ(query.status, 200);
  EXPECT_EQ(query.body, R"({"affectedDocs":1,"data":[{"_id":"a"}]})");
  EXPECT_EQ(query.Header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(query.Header("retry-after"), "");
  const auto limited = c.Read();
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.Header("retry-after"), "17");
}

TEST_F(WithHandler, AFailingHandlerGivesAServerErrorAndTheServerCarriesOn) {
  Start([](std::string_view path, std::string_view, const std::string&) -> server::Reply {
    if (path == CloudFunPath::gameSignIn) throw std::runtime_error("disk on fire");
    return server::Reply{200, {{"state", "fine"}}, 0, {}};
  });
  RawClient c(Port());
  c.Send(Post(CloudFunPath::gameSignIn, "{}") + Post(CloudFunPath::gameLogIn, "{}"));
  const auto failed = c.Read();
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, R"({"error":"internal_error"})");
  EXPECT_EQ(c.Read().body, R"({"state":"fine"})");
  EXPECT_TRUE(log.Contains("POST /gameSignIn: internal error: disk on fire"));
}

TEST_F(WithHandler, BusyWorkersDoNotStopTheEventLoopAndTheQueueIsBounded) {
  std::atomic<int> calls{0};
  Start(
      [&](std::string_view, std::string_view, const std::string&) {
        ++calls;
        Hold();
        return server::Reply{200, {{"state", "done"}}, 0, {}};
      },
      2, 3);
  std::vector<RawClient> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.emplace_back(Port());
    waiting.back().Send(Post(CloudFunPath::gameLogIn, "{}"));
  }
  ASSERT_TRUE(WaitHeld(2));
  // Both workers are held and one call waits for them; the event loop still answers.
  RawClient health(Port());
  health.Send("GET /healthz HTTP/1.1\r\nHost: h\r\n\r\n" "GET /game/Brevantix_Android.json HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(health.Read().status, 200);
  EXPECT_EQ(health.Read().status, 200);
  for (int i = 0; i < 3000 && srv->CurrentLoad().queuedRequests < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(srv->CurrentLoad().queuedRequests, 3u);
  RawClient overflow(Port());
  overflow.Send(Post(CloudFunPath::gameLogIn, "{}"));
  const auto busy = overflow.Read();
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.Header("retry-after"), "1");
  EXPECT_EQ(calls.load(), 2);

  Release();
  for (auto& w : waiting) EXPECT_EQ(w.Read().body, R"({"state":"done"})");
  EXPECT_EQ(calls.load(), 3);
}

}  // namespace
}  // namespace servertest
