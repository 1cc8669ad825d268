// Guessing limited per user name (from any number of addresses), and limits, codes and upload
// de-duplication shared by several instances on one PostgreSQL database.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "EngineFixture.h"
#include "ServiceInstance.h"
#include "server/ManualClock.h"
#include "wire/CloudRecords.h"
#include "server/OutboxMailer.h"

namespace servertest {
namespace {

std::string Address(int i) { return "203.0.113." + std::to_string(i % 250 + 1); }

class AccountLimits : public EngineTest {
 protected:
  server::ServiceSettings Limits() const {
    auto s = FastSettings();
    s.passwordFailuresPerName = {{3, 60'000}, {5, 15 * 60'000}};
    s.resetFailuresPerName = {{3, 15 * 60'000}};
    return s;
  }
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    one = std::make_unique<Instance>(*storage, clock, dbDir.Path() / "outbox", Limits());
    ASSERT_EQ(State(one->Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"victim", "", "secret1", "v@example.com", ""}.ToJson())),
              E_LogInState::signin_success);
  }
  server::ManualClock clock;
  std::unique_ptr<Instance> one;
};

TEST_P(AccountLimits, FailedLogInsFromManyAddressesHoldTheNameBackWithGrowingWaits) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(State(one->LogIn("victim", "guess" + std::to_string(i), Address(i))), E_LogInState::login_fail);
  // Even the right password from a fresh address waits now: the name is what is limited.
  auto held = one->LogIn("victim", "secret1", Address(77));
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(State(held), E_LogInState::login_fail);
  EXPECT_EQ(held.retryAfterSeconds, 60);
  EXPECT_EQ(held.body["error"], "rate_limited");
  EXPECT_EQ(State(one->LogIn("other", "guess", Address(1))), E_LogInState::login_fail);  // other names are free

  clock.Advance(60'000);
  EXPECT_EQ(State(one->LogIn("victim", "secret1", Address(78))), E_LogInState::login_success);  // success is not counted
  EXPECT_EQ(State(one->LogIn("victim", "guess8", Address(8))), E_LogInState::login_fail);
  EXPECT_EQ(State(one->LogIn("victim", "guess9", Address(9))), E_LogInState::login_fail);
  // Five failures within 15 minutes: the second tier holds the name until the first leaves it.
  held = one->LogIn("victim", "secret1", Address(79));
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.retryAfterSeconds, 15 * 60 - 60);
  clock.Advance(15 * 60'000);
  EXPECT_EQ(State(one->LogIn("victim", "secret1", Address(80))), E_LogInState::login_success);
}

TEST_P(AccountLimits, DeletionAttemptsShareThePasswordLimit) {
  const auto signOut = [&](const std::string& password, int i) {
    return one->Call(CloudFunPath::gameSignOut, CloudUserDataSignIn{"victim", "", password, "", ""}.ToJson(), Address(i));
  };
  for (int i = 0; i < 2; ++i) EXPECT_EQ(State(signOut("guess" + std::to_string(i), i)), E_LogInState::signout_password_error);
  EXPECT_EQ(State(one->LogIn("victim", "guess2", Address(2))), E_LogInState::login_fail);
  const auto held = signOut("secret1", 50);
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(State(held), E_LogInState::signout_password_error);
  EXPECT_TRUE(storage->FindAccountByName("victim"));
}

TEST_P(AccountLimits, FailedResetsFromManyAddressesHoldTheNameBack) {
  ASSERT_EQ(State(one->Call(CloudFunPath::gameSendRetrievalCode, CloudUserData{"", "victim", "", "", "v@example.com", ""}.ToJson())),
            E_LogInState::send_success);
  const auto reset = [&](const std::string& email, const std::string& code, int i) {
    return one->Call(CloudFunPath::gameRetrievalPassward, CloudUserData{"", "victim", "", "newpass1", email, code}.ToJson(),
                     Address(i));
  };
  EXPECT_EQ(State(reset("v@example.com", "0000", 1)), E_LogInState::reset_fail);
  EXPECT_EQ(State(reset("v@example.com", "1111", 2)), E_LogInState::reset_fail);
  EXPECT_EQ(State(reset("v@example.com", "2222", 3)), E_LogInState::reset_fail);
  // Whatever the right code is, it is not tried while the name is held back.
  for (const char* code : {"AAAA", "BBBB"}) {
    const auto held = reset("v@example.com", code, 60);
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(State(held), E_LogInState::reset_fail);
    EXPECT_EQ(held.retryAfterSeconds, 15 * 60);
  }
  EXPECT_EQ(State(one->LogIn("victim", "secret1", Address(9))), E_LogInState::login_success);
}

BX_ENGINE_SUITE(AccountLimits);

// Two instances on one PostgreSQL database, each with its own process memory.
class SharedInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    url = FreshDatabase(Engine::Postgres, dir, whyNot);
    if (url.empty()) GTEST_SKIP() << "PostgreSQL cannot run here: " << whyNot;
    auto settings = FastSettings();
    settings.passwordChecksPerAddress = {4, 60'000};
    settings.passwordFailuresPerName = {{6, 60'000}};
    firstStorage = server::Storage::Open(url, 4);
    secondStorage = server::Storage::Open(url, 4);
    a = std::make_unique<Instance>(*firstStorage, clock, dir.Path() / "outbox-a", settings);
    b = std::make_unique<Instance>(*secondStorage, clock, dir.Path() / "outbox-b", settings);
    const auto made = a->Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"shared", "", "secret1", "s@example.com", ""}.ToJson());
    ASSERT_EQ(State(made), E_LogInState::signin_success);
    id = made.body["_id"].get<std::string>();
  }
  std::string LatestCode(const std::filesystem::path& outbox) {
    std::string code;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(outbox, ec)) {
      std::ifstream in(e.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::smatch m;
      if (std::regex_search(text, m, std::regex("reset code is: ([A-Z0-9]+)"))) code = m[1].str();
    }
    return code;
  }

  TempDir dir;
  std::string url;
  server::ManualClock clock;
  std::unique_ptr<server::Storage> firstStorage, secondStorage;
  std::unique_ptr<Instance> a, b;
  std::string id;
};

TEST_F(SharedInstances, GuessesFromOneAddressSpreadOverBothAreLimitedAsOne) {
  const std::string address = "192.0.2.9";
  EXPECT_EQ(State(a->LogIn("shared", "guess1", address)), E_LogInState::login_fail);
  EXPECT_EQ(State(b->LogIn("shared", "guess2", address)), E_LogInState::login_fail);
  EXPECT_EQ(State(a->LogIn("shared", "guess3", address)), E_LogInState::login_fail);
  EXPECT_EQ(State(b->LogIn("shared", "guess4", address)), E_LogInState::login_fail);
  for (auto* instance : {a.get(), b.get()}) {
    const auto held = instance->LogIn("shared", "secret1", address);
    EXPECT_EQ(held.status, 429);
    EXPECT_EQ(held.retryAfterSeconds, 60);
  }
  // The name's limit is shared too: two more failures from other addresses, one per instance.
  EXPECT_EQ(State(a->LogIn("shared", "guess5", "192.0.2.10")), E_LogInState::login_fail);
  EXPECT_EQ(State(b->LogIn("shared", "guess6", "192.0.2.11")), E_LogInState::login_fail);
  EXPECT_EQ(a->LogIn("shared", "secret1", "192.0.2.12").status, 429);
  EXPECT_EQ(b->LogIn("shared", "secret1", "192.0.2.13").status, 429);
  clock.Advance(60'000);
  EXPECT_EQ(State(b->LogIn("shared", "secret1", address)), E_LogInState::login_success);
}

TEST_F(SharedInstances, ACodeSentThroughOneIsAcceptedByTheOtherOnce) {
  ASSERT_EQ(State(a->Call(CloudFunPath::gameSendRetrievalCode, CloudUserData{"", "shared", "", "", "s@example.com", ""}.ToJson())),
            E_LogInState::send_success);
  const std::string code = LatestCode(dir.Path() / "outbox-a");
  ASSERT_EQ(code.size(), 4u);
  const auto reset = CloudUserData{"", "shared", "", "newpass1", "s@example.com", code}.ToJson();
  EXPECT_EQ(State(b->Call(CloudFunPath::gameRetrievalPassward, reset)), E_LogInState::reset_success);
  EXPECT_EQ(State(a->Call(CloudFunPath::gameRetrievalPassward, reset)), E_LogInState::reset_fail);
  EXPECT_EQ(State(b->Call(CloudFunPath::gameRetrievalPassward, reset)), E_LogInState::reset_fail);
  EXPECT_EQ(State(a->LogIn("shared", "newpass1", "192.0.2.1")), E_LogInState::login_success);
}

TEST_F(SharedInstances, TheSameUploadSentToBothIsStoredOnce) {
  auto body = CloudSportData{"", id, "Stepper", "PlaneWar", 10, 20, 30, 0}.ToJson();
  body["clientId"] = "play-42";
  const auto first = a->Call(CloudFunPath::gameAddSportData, body);
  const auto second = b->Call(CloudFunPath::gameAddSportData, body);
  EXPECT_EQ(State(first), E_CloudDataState::add_success);
  EXPECT_EQ(State(second), E_CloudDataState::add_success);
  EXPECT_EQ(first.body["_id"], second.body["_id"]);
  EXPECT_EQ(firstStorage->QuerySportRecords({id, "Stepper", 0, INT64_MAX, 100}).size(), 1u);
}

}  // namespace
}  // namespace servertest
