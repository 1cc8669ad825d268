#include "server/RateLimiter.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "server/ManualClock.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

TEST(RateLimiter, AllowsCountPerSlidingWindowPerKey) {
  server::ManualClock clock(0);
  server::RateLimiter limiter(clock, {3, 60'000});
  EXPECT_TRUE(limiter.Allow("a"));
  clock.Advance(10'000);
  EXPECT_TRUE(limiter.Allow("a"));
  EXPECT_TRUE(limiter.Allow("a"));
  EXPECT_FALSE(limiter.Allow("a"));
  EXPECT_TRUE(limiter.Allow("b"));
  EXPECT_EQ(limiter.RetryAfterSeconds("a"), 50);
  // The first event leaves the window 60 s after it happened; refused events did not count.
  clock.Advance(49'999);
  EXPECT_FALSE(limiter.Allow("a"));
  clock.Advance(1);
  EXPECT_TRUE(limiter.Allow("a"));
  EXPECT_FALSE(limiter.Allow("a"));
  EXPECT_EQ(limiter.RetryAfterSeconds("never-seen"), 0);
}

TEST(RateLimiter, ZeroCountMeansNoLimit) {
  server::ManualClock clock(0);
  server::RateLimiter limiter(clock, {});
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.Allow("a"));
}

TEST(RateLimiter, KeysWhoseWindowPassedAreDroppedAsCallsGoOn) {
  server::ManualClock clock(0);
  server::RateLimiter limiter(clock, {2, 60'000});
  for (int i = 0; i < 60'000; ++i) ASSERT_TRUE(limiter.Allow("old" + std::to_string(i)));
  EXPECT_EQ(limiter.LiveKeys(), 60'000u);
  clock.Advance(60'000);
  // Each call drops a few expired keys besides adding its own: the map shrinks while in use.
  for (int i = 0; i < 20'000; ++i) ASSERT_TRUE(limiter.Allow("new" + std::to_string(i)));
  EXPECT_LT(limiter.LiveKeys(), 20'000u + 60'000u - 50'000u);
  // Windows still count exactly.
  EXPECT_TRUE(limiter.Allow("new1"));
  EXPECT_FALSE(limiter.Allow("new1"));
  EXPECT_TRUE(limiter.Allow("old1"));
}

TEST(RateLimiter, AFloodOfKeysDropsTheOldestWindowsFirstWithALogLine) {
  server::ManualClock clock(0);
  server::CapturedLog log;
  server::RateLimiter limiter(clock, {1, 3'600'000}, 1000, &log.Log());
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(limiter.Allow("k" + std::to_string(i)));
    clock.Advance(1);
  }
  EXPECT_EQ(limiter.LiveKeys(), 1000u);
  EXPECT_TRUE(log.Contains("rate limiter full"));
  EXPECT_EQ(log.Lines().size(), 1u);  // once a minute at most
  // The newest windows are kept and still hold their keys back; the oldest were forgotten.
  EXPECT_FALSE(limiter.Allow("k1499"));
  EXPECT_FALSE(limiter.Allow("k500"));
  EXPECT_GT(limiter.RetryAfterSeconds("k1499"), 0);
  EXPECT_TRUE(limiter.Allow("k0"));
}

TEST(RateLimiter, ARefusedKeyKeepsItsPlaceAndItsWait) {
  server::ManualClock clock(0);
  server::RateLimiter limiter(clock, {2, 10'000});
  EXPECT_TRUE(limiter.Allow("a"));
  clock.Advance(4'000);
  EXPECT_TRUE(limiter.Allow("a"));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.Allow("a"));
  EXPECT_EQ(limiter.RetryAfterSeconds("a"), 6);
  clock.Advance(6'000);
  EXPECT_TRUE(limiter.Allow("a"));  // the ring reuses the slot of the event that left
  EXPECT_FALSE(limiter.Allow("a"));
  EXPECT_EQ(limiter.RetryAfterSeconds("a"), 4);
}

class LimitedLogIn : public EngineTest {
 protected:
  server::ServiceSettings Settings() const override {
    auto s = FastSettings();
    s.passwordChecksPerAddress = {3, 60'000};
    s.codeRequestsPerAddress = {2, 3'600'000};
    s.signInsPerAddress = {2, 3'600'000};
    s.resetsPerAddress = {2, 3'600'000};
    return s;
  }
};

TEST_P(LimitedLogIn, AFloodOfLogInsFromOneAddressIsHeldBack) {
  ASSERT_FALSE(server->SignIn("sam01", "secret1").empty());
  EXPECT_EQ(server->LogIn("sam01", "wrong01").State(), E_LogInState::login_fail);
  EXPECT_EQ(server->LogIn("sam01", "wrong02").State(), E_LogInState::login_fail);
  EXPECT_EQ(server->LogIn("sam01", "secret1").State(), E_LogInState::login_success);
  const auto held = server->LogIn("sam01", "secret1");
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.State(), E_LogInState::login_fail);
  EXPECT_EQ(held.json["error"], "rate_limited");
  EXPECT_EQ(held.Header("Retry-After"), "60");
  // Deleting the account checks a password too, and shares the limit.
  EXPECT_EQ(server->Post(CloudFunPath::gameSignOut, CloudUserDataSignIn{"sam01", "", "secret1", "", ""}.ToJson()).status,
            429);
  EXPECT_TRUE(storage->FindAccountByName("sam01"));
  server->clock.Advance(60'000);
  EXPECT_EQ(server->LogIn("sam01", "secret1").State(), E_LogInState::login_success);
}

TEST_P(LimitedLogIn, CodeRequestsSignInsAndResetsAreLimitedPerAddress) {
  ASSERT_FALSE(server->SignIn("tina1", "secret1", "tina@example.com").empty());
  ASSERT_FALSE(server->SignIn("tina2", "secret1").empty());
  EXPECT_EQ(server->Post(CloudFunPath::gameSignIn, CloudUserDataSignIn{"tina3", "", "secret1", "", ""}.ToJson()).status, 429);
  EXPECT_FALSE(storage->FindAccountByName("tina3"));

  EXPECT_EQ(server->RequestCode("tina1", "tina@example.com").State(), E_LogInState::send_success);
  EXPECT_EQ(server->RequestCode("tina1", "tina@example.com").State(), E_LogInState::send_success);
  const auto held = server->RequestCode("tina1", "tina@example.com");
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.State(), E_LogInState::send_fail);
  EXPECT_EQ(server->Outbox().size(), 2u);

  const std::string code = server->LatestCode();
  server->Reset("tina1", "tina@example.com", code == "ZZZZ" ? "XXXX" : "ZZZZ", "newpass1");
  server->Reset("tina1", "tina@example.com", code == "YYYY" ? "WWWW" : "YYYY", "newpass1");
  const auto reset = server->Reset("tina1", "tina@example.com", code, "newpass1");
  EXPECT_EQ(reset.status, 429);
  EXPECT_EQ(reset.State(), E_LogInState::reset_fail);
  EXPECT_EQ(server->LogIn("tina1", "secret1").State(), E_LogInState::login_success);
}

BX_ENGINE_SUITE(LimitedLogIn);

}  // namespace
}  // namespace servertest
