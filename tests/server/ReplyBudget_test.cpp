// Answers waiting for their clients to read them: bounded per connection and in all, with the
// slowest readers closed first, while clients that do read get every answer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RawClient.h"
#include "TestServer.h"
#include "server/CloudServer.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

constexpr std::size_t kMiB = 1u << 20;

// A records query whose answer is `size` bytes of JSON (a string of x).
std::string Query(std::size_t size) {
  const std::string body = std::to_string(size);
  return "POST " + std::string(CloudFunPath::gameGetSportData) + " HTTP/1.1\r\nHost: h\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Pipelined(std::size_t size, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += Query(size);
  return out;
}

class ReplyBudget : public ::testing::Test {
 protected:
  void Start(std::size_t perConnection, std::size_t total) {
    server::ServerSettings s;
    s.port = 0;
    s.threads = 4;
    s.accessLog = false;
    s.headTimeoutSeconds = s.bodyTimeoutSeconds = s.keepAliveSeconds = s.writeTimeoutSeconds = 300;
    s.maxPendingReplyBytesPerConnection = perConnection;
    s.maxPendingReplyBytes = total;
    srv = std::make_unique<server::CloudServer>(
        [this](std::string_view, std::string_view body, const std::string&) {
          ++calls;
          server::Reply r;
          r.status = 200;
          const std::size_t size = std::stoul(std::string(body));
          r.rawJson = "\"" + std::string(size - 2, 'x') + "\"";
          return r;
        },
        log.Log(), s);
    ASSERT_GT(srv->Bind(), 0);
    listener = std::thread([this] { srv->Listen(); });
  }
  void TearDown() override {
    if (srv) srv->Stop();
    if (listener.joinable()) listener.join();
  }
  int Port() const { return srv->Port(); }

  // Waits (bounded) for pred, checking every load seen on the way against check.
  template <class Pred, class Check>
  bool WaitWatching(Pred pred, Check check) {
    for (int i = 0; i < 3000; ++i) {
      const auto load = srv->CurrentLoad();
      check(load);
      if (pred(load)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  template <class Pred>
  bool WaitFor(Pred pred) {
    return WaitWatching(pred, [](const auto&) {});
  }

  server::CapturedLog log;
  std::unique_ptr<server::CloudServer> srv;
  std::thread listener;
  std::atomic<int> calls{0};
};

TEST_F(ReplyBudget, AnAnswerLargerThanTheConnectionsBudgetIsRefusedAndTheConnectionGoesOn) {
  Start(256 * 1024, 64 * kMiB);
  struct Case {
    std::size_t size;
    int status;
  };
  const Case cases[] = {{1000, 200}, {256 * 1024, 200}, {256 * 1024 + 1, 503}, {4 * kMiB, 503}, {2000, 200}};
  RawClient c(Port());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.size);
    ASSERT_TRUE(c.Send(Query(k.size)));
    const auto r = c.Read();
    ASSERT_EQ(r.status, k.status);
    if (k.status == 200) EXPECT_EQ(r.body.size(), k.size);
    else EXPECT_EQ(r.Header("retry-after"), "1");
  }
  EXPECT_TRUE(WaitFor([](const auto& l) { return l.pendingReplyBytes == 0; }));
}

TEST_F(ReplyBudget, APipeliningClientThatDoesNotReadHoldsOneAnswerWithinItsBudget) {
  const std::size_t perConnection = 3 * kMiB / 2;
  Start(perConnection, 64 * kMiB);
  constexpr int kQueries = 30;
  RawClient c(Port());
  ASSERT_TRUE(c.Send(Pipelined(kMiB, kQueries)));
  // The server reads no further request while an answer is unsent: one held, one running at most.
  ASSERT_TRUE(WaitWatching([](const auto& l) { return l.pendingReplyBytes >= kMiB; },
                           [&](const auto& l) {
                             EXPECT_LE(l.pendingReplyBytes, perConnection);
                             EXPECT_LE(l.queuedRequests, 1u);
                           }));
  EXPECT_LT(calls.load(), kQueries);
  // Once the client reads, every answer comes, in order and whole.
  for (int i = 0; i < kQueries; ++i) {
    const auto r = c.Read();
    ASSERT_EQ(r.status, 200) << i;
    ASSERT_EQ(r.body.size(), kMiB) << i;
  }
  EXPECT_TRUE(WaitFor([](const auto& l) { return l.pendingReplyBytes == 0; }));
  EXPECT_EQ(srv->CurrentLoad().connectionsDroppedForReplies, 0);
}

TEST_F(ReplyBudget, ManyNonReadersStayWithinTheTotalAndAReadingClientIsStillServed) {
  const std::size_t total = 4 * kMiB;
  Start(2 * kMiB, total);
  constexpr int kNonReaders = 12;
  std::vector<RawClient> idle;
  const auto within = [&](const auto& l) { EXPECT_LE(l.pendingReplyBytes, total); };
  for (int i = 0; i < kNonReaders; ++i) {
    idle.emplace_back(Port());
    ASSERT_TRUE(idle.back().Send(Pipelined(kMiB, 30)));
    // Each newcomer finds the budget full from the fifth on and closes a slower reader for room.
    const int dropped = std::max(0, i + 1 - 4);
    const std::size_t held = std::min(i + 1, 4) * kMiB;
    ASSERT_TRUE(WaitWatching(
        [&](const auto& l) { return l.connectionsDroppedForReplies >= dropped && l.pendingReplyBytes >= held; },
        within))
        << i << " " << srv->CurrentLoad().pendingReplyBytes << " " << srv->CurrentLoad().connectionsDroppedForReplies
        << " " << srv->CurrentLoad().connections << " " << calls.load();
  }
  ASSERT_TRUE(WaitWatching([&](const auto& l) { return l.connections <= 4; }, within));
  EXPECT_GE(srv->CurrentLoad().connectionsDroppedForReplies, kNonReaders - 4);

  RawClient good(Port());
  ASSERT_TRUE(good.Send(Pipelined(kMiB, 5)));
  for (int i = 0; i < 5; ++i) {
    const auto r = good.Read();
    ASSERT_EQ(r.status, 200) << i;
    EXPECT_EQ(r.body.size(), kMiB);
  }
  EXPECT_LE(srv->CurrentLoad().pendingReplyBytes, total);
  // The first to stall were the first closed.
  EXPECT_TRUE(idle.front().ClosedByPeer());
}

TEST_F(ReplyBudget, AClientThatReadsSlowlyGetsAllItsAnswersWhileNonReadersFillTheBudget) {
  const std::size_t total = 3 * kMiB;
  Start(2 * kMiB, total);
  std::vector<RawClient> idle;
  for (int i = 0; i < 5; ++i) {
    idle.emplace_back(Port());
    ASSERT_TRUE(idle.back().Send(Pipelined(kMiB, 30)));
    ASSERT_TRUE(WaitFor([&](const auto& l) { return l.pendingReplyBytes >= std::min(i + 1, 3) * kMiB; })) << i;
  }
  ASSERT_TRUE(WaitFor([&](const auto& l) { return l.pendingReplyBytes == total && l.connections <= 3; }));
  const int droppedBefore = srv->CurrentLoad().connectionsDroppedForReplies;

  // It asks for one answer at a time and reads it before asking again.
  constexpr int kQueries = 8;
  RawClient slow(Port());
  for (int i = 0; i < kQueries; ++i) {
    ASSERT_TRUE(slow.Send(Query(kMiB)));
    const auto r = slow.Read();
    ASSERT_EQ(r.status, 200) << i;
    ASSERT_EQ(r.body.size(), kMiB) << i;
  }
  // Room for its first answer was made by closing a non-reader, not by failing it.
  EXPECT_GT(srv->CurrentLoad().connectionsDroppedForReplies, droppedBefore);
  EXPECT_LE(srv->CurrentLoad().pendingReplyBytes, total);
}

}  // namespace
}  // namespace servertest
