// Races between requests, and several server instances sharing one database.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "EngineFixture.h"
#include "wire/CloudRecords.h"
#include "server/SqliteStorage.h"

namespace servertest {
namespace {

class Concurrency : public EngineTest {};

// Starts every task at once (as far as threads allow) and waits for all.
template <class Fn>
void RunTogether(int count, Fn fn) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < count) std::this_thread::yield();
      fn(i);
    });
  for (auto& t : threads) t.join();
}

TEST_P(Concurrency, ExactlyOneOfManySimultaneousSignInsOfANameWins) {
  constexpr int kRacers = 16;
  std::vector<HttpReply> replies(kRacers);
  {
    CpuLoad load;
    RunTogether(kRacers, [&](int i) {
      replies[i] = server->Post(CloudFunPath::gameSignIn,
                                CloudUserDataSignIn{"racer", "", "pass" + std::to_string(1000 + i), "", ""}.ToJson());
    });
  }
  int winners = 0, winner = -1;
  for (int i = 0; i < kRacers; ++i) {
    if (replies[i].State() == E_LogInState::signin_success) {
      ++winners;
      winner = i;
    } else {
      EXPECT_EQ(replies[i].State(), E_LogInState::signin_fail) << "racer " << i << ": " << replies[i].Describe();
    }
  }
  ASSERT_EQ(winners, 1);
  EXPECT_EQ(storage->FindAccountByName("racer")->id, replies[winner].Member("_id"));
  EXPECT_EQ(server->LogIn("racer", "pass" + std::to_string(1000 + winner)).State(), E_LogInState::login_success);
}

TEST_P(Concurrency, SimultaneousRetriesOfOneUploadStoreOneRecord) {
  const auto user = server->SignIn("paula", "secret1");
  ASSERT_FALSE(user.empty());
  constexpr int kRetries = 12;
  std::vector<HttpReply> replies(kRetries);
  {
    CpuLoad load;
    RunTogether(kRetries, [&](int i) {
      auto body = CloudSportData{"", user, "Stepper", "DropStar", 5, 6, 7, 0}.ToJson();
      body["clientId"] = "the-one-play";
      replies[i] = server->Post(CloudFunPath::gameAddSportData, body);
    });
  }
  std::set<std::string> ids;
  for (int i = 0; i < kRetries; ++i) {
    EXPECT_EQ(replies[i].State(), E_CloudDataState::add_success) << "retry " << i << ": " << replies[i].Describe();
    ids.insert(replies[i].Member("_id"));
  }
  EXPECT_EQ(ids.size(), 1u);
  EXPECT_FALSE(ids.begin()->empty());
  EXPECT_EQ(storage->QuerySportRecords({user, "Stepper", 0, INT64_MAX, 100}).size(), 1u);
}

TEST_P(Concurrency, ParallelGuessesCannotExceedTheTryLimit) {
  server->SignIn("quinn", "oldpass1", "quinn@example.com");
  ASSERT_EQ(server->RequestCode("quinn", "quinn@example.com").State(), E_LogInState::send_success);
  const std::string code = server->LatestCode();
  // 20 wrong guesses at once: at most 5 are counted against the code, and afterwards it is dead.
  RunTogether(20, [&](int) { server->Reset("quinn", "quinn@example.com", code == "2222" ? "3333" : "2222", "newpass1"); });
  EXPECT_EQ(server->Reset("quinn", "quinn@example.com", code, "newpass1").State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("quinn", "oldpass1").State(), E_LogInState::login_success);
}

TEST_P(Concurrency, TwoInstancesShareOneDatabase) {
  auto secondStorage = server::Storage::Open(url, 4);
  TestServer second(*secondStorage);
  const auto id = server->SignIn("rosa1", "secret1", "rosa@example.com");
  EXPECT_EQ(second.LogIn("rosa1", "secret1").Member("_id"), id);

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

// Another process (a backup, the sqlite3 shell, a second instance) holds the write lock longer
// than the busy time-out: writes answer their fail word with a retry hint, reads still work.
TEST(ConcurrencySqliteBusy, AWriteLockHeldPastTheBusyTimeOutAnswersTheFailWord) {
  TempDir dir;
  const auto path = (dir.Path() / "cloud.db").string();
  server::SqliteStorage storage(path, 2, 100);
  TestServer srv(storage);
  const auto alice = srv.SignIn("alice", "secret1");
  ASSERT_FALSE(alice.empty());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const auto signIn = srv.Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"bobby", "", "secret2", "", ""}.ToJson());
  EXPECT_EQ(signIn.State(), E_LogInState::signin_fail) << signIn.Describe();
  EXPECT_EQ(signIn.status, 503);
  EXPECT_EQ(signIn.Header("Retry-After"), "5");
  const auto upload = srv.Post(CloudFunPath::gameAddSportData, CloudSportData{"", alice, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson());
  EXPECT_EQ(upload.State(), E_CloudDataState::add_fail) << upload.Describe();
  EXPECT_EQ(srv.LogIn("alice", "secret1").State(), E_LogInState::login_success);
  const auto query = CloudSportDataBack::Parse(
      srv.Post(CloudFunPath::gameGetSportData, CloudGetData{alice, "Stepper", "week", 0, INT64_MAX}.ToJson()).text);
  ASSERT_TRUE(query);
  EXPECT_TRUE(query->data.empty());

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(srv.SignIn("bobby", "secret2").empty());
}

}  // namespace
}  // namespace servertest
