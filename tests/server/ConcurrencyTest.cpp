// Races between requests, and several server instances sharing one database.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "app/cloud/CloudRecords.h"

namespace servertest {
namespace {

// Adds nothing to EngineTest; its own suite name lets the tests below be instantiated once per
// engine.
class Concurrency : public EngineTest {};

// Starts every task at once (as far as threads allow) and waits for all.
template <class Fn>
void RunTogether(int count, Fn fn) {
  // Works as a starting gate: every thread counts itself in and yields until all have arrived, so
  // the time taken to create threads does not spread out the calls to fn.
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < count) std::this_thread::yield();
      fn(i);
    });
  // Joining before the return keeps the locals that fn captures by reference alive while threads
  // use them.
  for (auto& t : threads) t.join();
}

TEST_P(Concurrency, ExactlyOneOfManySimultaneousSignInsOfANameWins) {
  constexpr int kRacers = 16;
  std::vector<std::string> states(kRacers), ids(kRacers);
  RunTogether(kRacers, [&](int i) {
    const auto reply = server->Post(CloudFunPath::gameSignIn,
                                    CloudUserDataSignIn{"racer", "", "pass" + std::to_string(1000 + i), "", ""}.ToJson());
    states[i] = reply.State();
    if (reply.json.is_object()) ids[i] = reply.json.value("_id", "");
  });
  int winners = 0, winner = -1;
  for (int i = 0; i < kRacers; ++i) {
    if (states[i] == E_LogInState::signin_success) {
      ++winners;
      winner = i;
    } else {
      EXPECT_EQ(states[i], E_LogInState::signin_fail);
    }
  }
  ASSERT_EQ(winners, 1);
  EXPECT_EQ(storage->FindAccountByName("racer")->id, ids[winner]);
  EXPECT_EQ(server->LogIn("racer", "pass" + std::to_string(1000 + winner)).State(), E_LogInState::login_success);
}

TEST_P(Concurrency, SimultaneousRetriesOfOneUploadStoreOneRecord) {
  const auto user = server->SignIn("paula", "secret1");
  constexpr int kRetries = 12;
  std::vector<std::string> ids(kRetries);
  RunTogether(kRetries, [&](int i) {
    auto body = CloudSportData{"", user, "Stepper", "DropStar", 5, 6, 7, 0}.ToJson();
    body["clientId"] = "the-one-play";
    ids[i] = server->Post(CloudFunPath::gameAddSportData, body).json.value("_id", "");
  });
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
  EXPECT_FALSE(ids[0].empty());
  EXPECT_EQ(storage->QuerySportRecords({user, "Stepper", 0, INT64_MAX, 100}).size(), 1u);
}

TEST_P(Concurrency, ParallelGuessesCannotExceedTheTryLimit) {
  server->SignIn("quinn", "oldpass1", "quinn@example.com");
  ASSERT_EQ(server->RequestCode("quinn", "quinn@example.com").State(), E_LogInState::send_success);
  const std::string code = server->LatestCode();
  // 20 wrong guesses at once: at most 5 are counted against the code, and afterwards it is dead.
  RunTogether(20, [&](int) { server->Reset("quinn", "quinn@example.com", code == "2222" ? "3333" : "2222", "newpass1"); });
  // Even the right code is refused now, because the wrong guesses have used it up. The old
  // password still working shows that no reset slipped through.
  EXPECT_EQ(server->Reset("quinn", "quinn@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("quinn", "oldpass1").State(), E_LogInState::login_success);
}

TEST_P(Concurrency, TwoInstancesShareOneDatabase) {
  auto secondStorage = server::Storage::Open(url, 4);
  TestServer second(*secondStorage);
  const auto id = server->SignIn("rosa1", "secret1", "rosa@example.com");
  EXPECT_EQ(second.LogIn("rosa1", "secret1").json["_id"], id);

  // A code requested on one instance is redeemed on the other.
  ASSERT_EQ(server->RequestCode("rosa1", "rosa@example.com").State(), E_LogInState::send_success);
  EXPECT_EQ(second.Reset("rosa1", "rosa@example.com", server->LatestCode(), "newpass1").State(),
            E_LogInState::reset_success);
  EXPECT_EQ(server->LogIn("rosa1", "newpass1").State(), E_LogInState::login_success);

  // Uploads through both are one history; a retry through the other instance is a duplicate.
  auto body = CloudSportData{"", id, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson();
  body["clientId"] = "p1";
  const auto first = server->Post(CloudFunPath::gameAddSportData, body);
  EXPECT_EQ(second.Post(CloudFunPath::gameAddSportData, body).text, first.text);
  const auto list = CloudSportDataBack::Parse(
      second.Post(CloudFunPath::gameGetSportData, CloudGetData{id, "Stepper", "week", 0, INT64_MAX}.ToJson()).text);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->data.size(), 1u);

  // Racing sign-ins split across the instances still have one winner.
  std::atomic<int> winners{0};
  RunTogether(10, [&](int i) {
    const auto& srv = i % 2 ? *server : second;
    if (!srv.SignIn("shared", "secret" + std::to_string(i)).empty()) winners.fetch_add(1);
  });
  EXPECT_EQ(winners.load(), 1);
}

BX_ENGINE_SUITE(Concurrency);

}  // namespace
}  // namespace servertest
