// The service drops counted attempts once they are older than the longest limit's window, at most every ten
// minutes, and never one a limit still counts.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

#include "server/testing/LocalBackend.h"
#include "wire/CloudRecords.h"

namespace attempt_pruning_test {

using server::testing::LocalBackend;

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;

class AttemptPruning : public ::testing::Test {
 protected:
  void Start(std::int64_t windowMs) {
    LocalBackend::Options o;
    o.settings.passwordFailuresPerName = {{3, windowMs}};
    backend = std::make_unique<LocalBackend>(std::move(o));
    t0 = backend->clock.NowMs();
    ASSERT_EQ(backend->State(CloudFunPath::gameSignIn, R"({"userName":"alice1","password":"right-pw"})"),
              E_LogInState::signin_success);
  }
  // Rows of the attempts table, read past the service.
  int Rows() {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open_v2((backend->Dir() / "cloud.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM attempts", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
  }
  int WrongLogIn(const std::string& user) {
    return backend->Service()
        .Handle(CloudFunPath::gameLogIn, R"({"userName":")" + user + R"(","password":"wrong-pw"})", "127.0.0.1")
        .status;
  }
  // A request that counts nothing; every request gives the service its chance to prune.
  void AnyRequestAt(std::int64_t ms) {
    backend->clock.Set(ms);
    backend->Service().Handle(CloudFunPath::gameGetSportData, "{}", "127.0.0.1");
  }

  std::unique_ptr<LocalBackend> backend;
  std::int64_t t0 = 0;
};

TEST_F(AttemptPruning, OnlyAttemptsOlderThanTheLongestWindowGo) {
  Start(2 * kHour);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  EXPECT_EQ(WrongLogIn("alice1"), 429);
  ASSERT_EQ(Rows(), 3);

  AnyRequestAt(t0 + kHour);  // a pass that finds nothing old enough
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(WrongLogIn("alice1"), 429) << "the failures of the last two hours still count after a pass";

  AnyRequestAt(t0 + 2 * kHour + kMinute);
  EXPECT_EQ(Rows(), 0) << "failures beyond the window are dropped though their name was never tried again";
  EXPECT_EQ(WrongLogIn("alice1"), 200);
}

TEST_F(AttemptPruning, APassRunsAtMostEveryTenMinutes) {
  Start(15 * kMinute);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  AnyRequestAt(t0 + 10 * kMinute);  // the first pass: nothing old enough yet
  ASSERT_EQ(Rows(), 2);
  AnyRequestAt(t0 + 16 * kMinute);
  EXPECT_EQ(Rows(), 2) << "old enough now, but the last pass was six minutes ago";
  AnyRequestAt(t0 + 20 * kMinute);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(AttemptPruning, APassKeepsTheLastTenMinutesHoweverShortTheWindows) {
  Start(kMinute);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  ASSERT_EQ(Rows(), 2);
  AnyRequestAt(t0 + 9 * kMinute);
  EXPECT_EQ(Rows(), 2) << "the first pass is ten minutes after the start";
  AnyRequestAt(t0 + 10 * kMinute);
  EXPECT_EQ(Rows(), 0);

  backend->clock.Set(t0 + 12 * kMinute);
  EXPECT_EQ(WrongLogIn("alice1"), 200);
  AnyRequestAt(t0 + 21 * kMinute);
  EXPECT_EQ(Rows(), 1) << "nine minutes old, out of its one-minute window";
  AnyRequestAt(t0 + 31 * kMinute);
  EXPECT_EQ(Rows(), 0);
}

}  // namespace attempt_pruning_test
