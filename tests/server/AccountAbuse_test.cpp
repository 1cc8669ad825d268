// Limits that strangers cannot race, dodge or turn against the account's owner: lock-out of the
// owner, wrong-e-mail resets, parallel guesses, IPv6 networks, impossible names, failed mailings
// and the pruning of the counted attempts.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "ServiceInstance.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

std::string Stranger(int i) { return "203.0.113." + std::to_string(i % 250 + 1); }
constexpr const char* kOwnerAddress = "198.51.100.7";

// The newest reset code in an outbox folder (names have a second-resolution stamp; the
// modification time orders within a second).
std::string LatestCode(const std::filesystem::path& outbox) {
  std::string code;
  auto newest = std::filesystem::file_time_type::min();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(outbox, ec)) {
    if (e.path().extension() != ".eml") continue;
    const auto at = e.last_write_time();
    std::ifstream in(e.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (at >= newest && std::regex_search(text, m, std::regex("reset code is: ([A-Z0-9]+)"))) {
      code = m[1].str();
      newest = at;
    }
  }
  return code;
}

class OwnerLockOut : public EngineTest {
 protected:
  server::ServiceSettings Limits() const {
    auto s = FastSettings();
    s.passwordFailuresPerName = {{5, 60'000}, {10, 15 * 60'000}, {20, 3'600'000}};
    s.passwordFailuresPerDevice = {{10, 15 * 60'000}};
    s.resetFailuresPerName = {{5, 15 * 60'000}};
    s.wrongEmailResetsPerName = {{5, 15 * 60'000}};
    return s;
  }
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    one = std::make_unique<Instance>(*storage, clock, dbDir.Path() / "outbox", Limits());
    ASSERT_EQ(State(one->Call(CloudFunPath::gameSignIn,
                              CloudUserDataSignIn{"victim", "", "secret1", "v@example.com", ""}.ToJson())),
              E_LogInState::signin_success);
  }
  server::Reply LogInWith(const std::string& password, const std::string& token, const std::string& address) {
    auto body = CloudUserData{"", "victim", "", password, "", ""}.ToJson();
    body["deviceToken"] = token;
    return one->Call(CloudFunPath::gameLogIn, body, address);
  }
  // Strangers guess from many addresses until the name is held for the hour.
  void Flood() {
    int held = 0;
    for (int i = 0; i < 40; ++i) {
      const auto r = one->LogIn("victim", "guess" + std::to_string(i), Stranger(i));
      if (r.status == 429) ++held;
      else EXPECT_EQ(State(r), E_LogInState::login_fail);
      clock.Advance(10'000);
    }
    ASSERT_GT(held, 0);
    ASSERT_EQ(one->LogIn("victim", "secret1", kOwnerAddress).status, 429);
  }
  server::Reply Reset(const std::string& email, const std::string& code, const std::string& address) {
    return one->Call(CloudFunPath::gameRetrievalPassward,
                     CloudUserData{"", "victim", "", "newpass1", email, code}.ToJson(), address);
  }

  server::ManualClock clock;
  std::unique_ptr<Instance> one;
};

TEST_P(OwnerLockOut, TheOwnerWithADeviceTokenLogsInWhileStrangersAreHeld) {
  const auto first = one->LogIn("victim", "secret1", kOwnerAddress);
  ASSERT_EQ(State(first), E_LogInState::login_success);
  const std::string token = first.body.value("deviceToken", "");
  ASSERT_EQ(token.size(), 64u);
  // The reply keeps its two members first; the token is an extra one after them.
  EXPECT_EQ(first.body.begin().key(), "state");
  EXPECT_EQ(std::next(first.body.begin()).key(), "_id");

  Flood();
  const auto owner = LogInWith("secret1", token, kOwnerAddress);
  EXPECT_EQ(State(owner), E_LogInState::login_success);
  EXPECT_EQ(owner.body.value("deviceToken", ""), token);  // the same device keeps its token
  // The token is the account's own: guesses carrying a forged one, or another account's, stay held.
  ASSERT_EQ(State(one->Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"mallory", "", "secret2", "", ""}.ToJson())),
            E_LogInState::signin_success);
  const std::string other = one->LogIn("mallory", "secret2", Stranger(1)).body.value("deviceToken", "");
  ASSERT_EQ(other.size(), 64u);
  for (const std::string& forged : {other, std::string(64, 'a'), std::string("short")})
    EXPECT_EQ(LogInWith("secret1", forged, Stranger(2)).status, 429) << forged;
  // Deletion checks the password too, and the token lets the owner through as well.
  auto signOut = CloudUserDataSignIn{"victim", "", "secret1", "", ""}.ToJson();
  EXPECT_EQ(one->Call(CloudFunPath::gameSignOut, signOut, Stranger(3)).status, 429);
  signOut["deviceToken"] = token;
  EXPECT_EQ(State(one->Call(CloudFunPath::gameSignOut, signOut, kOwnerAddress)), E_LogInState::signout_success);
}

TEST_P(OwnerLockOut, AKnownDeviceHasItsOwnLimit) {
  const std::string token = one->LogIn("victim", "secret1", kOwnerAddress).body.value("deviceToken", "");
  ASSERT_FALSE(token.empty());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(State(LogInWith("typo" + std::to_string(i), token, kOwnerAddress)), E_LogInState::login_fail);
  const auto held = LogInWith("secret1", token, kOwnerAddress);
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.retryAfterSeconds, 15 * 60);
  // The device's typos never counted against the name.
  EXPECT_EQ(State(one->LogIn("victim", "secret1", Stranger(4))), E_LogInState::login_success);
}

TEST_P(OwnerLockOut, TheOwnerWithoutATokenGetsInAfterAReset) {
  Flood();
  ASSERT_EQ(State(one->Call(CloudFunPath::gameSendRetrievalCode,
                            CloudUserData{"", "victim", "", "", "v@example.com", ""}.ToJson(), kOwnerAddress)),
            E_LogInState::send_success);
  const std::string code = LatestCode(dbDir.Path() / "outbox");
  ASSERT_EQ(code.size(), 4u);
  EXPECT_EQ(State(Reset("v@example.com", code, kOwnerAddress)), E_LogInState::reset_success);
  const auto in = one->LogIn("victim", "newpass1", kOwnerAddress);
  EXPECT_EQ(in.status, 200);
  EXPECT_EQ(State(in), E_LogInState::login_success);
}

TEST_P(OwnerLockOut, WrongEmailResetsNeverHoldBackTheOwnersReset) {
  ASSERT_EQ(State(one->Call(CloudFunPath::gameSendRetrievalCode,
                            CloudUserData{"", "victim", "", "", "v@example.com", ""}.ToJson(), kOwnerAddress)),
            E_LogInState::send_success);
  const std::string code = LatestCode(dbDir.Path() / "outbox");
  ASSERT_EQ(code.size(), 4u);
  // Someone who knows only the user name tries resets with made-up addresses.
  int held = 0;
  for (int i = 0; i < 12; ++i) {
    const auto r = Reset("guess" + std::to_string(i) + "@example.com", code, Stranger(i));
    EXPECT_EQ(State(r), E_LogInState::reset_fail);
    if (r.status == 429) ++held;
  }
  EXPECT_EQ(held, 7);
  const auto owner = Reset("v@example.com", code, kOwnerAddress);
  EXPECT_EQ(owner.status, 200);
  EXPECT_EQ(State(owner), E_LogInState::reset_success);
  // And the strangers' holds went with the successful reset.
  EXPECT_EQ(Reset("guess@example.com", code, Stranger(20)).status, 200);
}

BX_ENGINE_SUITE(OwnerLockOut);

// Many guesses at once: each is counted before its hash, so none slips past the limit.
class ParallelGuesses : public EngineTest {
 protected:
  server::ServiceSettings Limits() const {
    auto s = FastSettings();
    s.passwordFailuresPerName = {{20, 3'600'000}};
    s.resetFailuresPerName = {{5, 15 * 60'000}};
    return s;
  }
  // Runs calls at once from 64 threads; returns how many were answered other than 429.
  int Processed(const std::function<server::Reply(int)>& call) {
    std::atomic<int> processed{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 64; ++i)
      threads.emplace_back([&, i] {
        ++ready;
        while (ready.load() < 64) std::this_thread::yield();
        if (call(i).status != 429) ++processed;
      });
    for (auto& t : threads) t.join();
    return processed.load();
  }
  server::ManualClock clock;
};

TEST_P(ParallelGuesses, AreHeldToTheNamesLimit) {
  CpuLoad load(2);
  Instance one(*storage, clock, dbDir.Path() / "outbox", Limits());
  ASSERT_EQ(State(one.Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"target", "", "secret1", "t@example.com", ""}.ToJson())),
            E_LogInState::signin_success);
  EXPECT_EQ(Processed([&](int i) { return one.LogIn("target", "guess" + std::to_string(i), Stranger(i)); }), 20);
  EXPECT_EQ(storage->CountAttempts("password:target", clock.NowMs(), 3'600'000).count, 20);

  ASSERT_EQ(State(one.Call(CloudFunPath::gameSendRetrievalCode, CloudUserData{"", "target", "", "", "t@example.com", ""}.ToJson())),
            E_LogInState::send_success);
  EXPECT_EQ(Processed([&](int i) {
              return one.Call(CloudFunPath::gameRetrievalPassward,
                              CloudUserData{"", "target", "", "newpass1", "t@example.com", "0000"}.ToJson(),
                              Stranger(i));
            }),
            5);
}

BX_ENGINE_SUITE(ParallelGuesses);

// Per-address limits count an IPv6 client per network, like the connection cap.
class AddressGroups : public EngineTest {
 protected:
  server::ServiceSettings Limits(int prefixBits) const {
    auto s = FastSettings();
    s.passwordChecksPerAddress = {3, 60'000};
    s.signInsPerAddress = {2, 3'600'000};
    s.codeRequestsPerAddress = {2, 3'600'000};
    s.ipv6PrefixBits = prefixBits;
    return s;
  }
  server::ManualClock clock;
};

TEST_P(AddressGroups, OneIpv6NetworkSharesOneLimit) {
  Instance one(*storage, clock, dbDir.Path() / "outbox", Limits(64));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(one.LogIn("nobody1", "guess1", "2001:db8:1:2::" + std::to_string(i)).status, 200);
  EXPECT_EQ(one.LogIn("nobody1", "guess1", "2001:db8:1:2:ffff:ffff:ffff:fffe").status, 429);
  EXPECT_EQ(one.LogIn("nobody1", "guess1", "2001:db8:1:3::1").status, 200);  // the next network is another client
  EXPECT_EQ(one.LogIn("nobody1", "guess1", "192.0.2.1").status, 200);

  const auto signIn = [&](const std::string& name, const std::string& address) {
    return one.Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{name, "", "secret1", "", ""}.ToJson(), address).status;
  };
  EXPECT_EQ(signIn("user01", "2001:db8:9:9::a"), 200);
  EXPECT_EQ(signIn("user02", "2001:db8:9:9::b"), 200);
  EXPECT_EQ(signIn("user03", "2001:db8:9:9::c"), 429);
  const auto code = [&](const std::string& address) {
    return one.Call(CloudFunPath::gameSendRetrievalCode, CloudUserData{"", "user01", "", "", "x@example.com", ""}.ToJson(), address)
        .status;
  };
  EXPECT_EQ(code("2001:db8:7::1"), 200);
  EXPECT_EQ(code("2001:db8:7::2"), 200);
  EXPECT_EQ(code("2001:db8:7:0:1::3"), 429);
}

TEST_P(AddressGroups, ThePrefixLengthIsASetting) {
  Instance one(*storage, clock, dbDir.Path() / "outbox", Limits(128));
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(one.LogIn("nobody1", "guess1", "2001:db8:1:2::" + std::to_string(i)).status, 200) << i;
}

// The same through HTTP: behind a trusted proxy the forwarded IPv6 addresses are grouped.
TEST_P(AddressGroups, ForwardedIpv6AddressesAreGroupedBehindATrustedProxy) {
  TestServer http(*storage, Limits(64), nullptr, 64 * 1024,
                  [](server::ServerSettings& s) { s.trustedProxies = {"127.0.0.1"}; });
  httplib::Client client("127.0.0.1", http.Port());
  const auto body = CloudUserData{"", "nobody1", "", "guess1", "", ""}.ToText();
  std::vector<int> statuses;
  for (const char* from : {"2001:db8:5:6::1", "2001:db8:5:6::2", "2001:db8:5:6::3", "2001:db8:5:6::4", "2001:db8:5:7::1"}) {
    const auto r = client.Post(CloudFunPath::gameLogIn, {{"X-Forwarded-For", from}}, body, "application/json");
    statuses.push_back(r ? r->status : 0);
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 200}));
}

BX_ENGINE_SUITE(AddressGroups);

// Names no account can have are refused before anything is counted or stored under them.
class ImpossibleNames : public EngineTest {
 protected:
  server::ManualClock clock;
};

TEST_P(ImpossibleNames, AreRefusedOnEveryPathWithoutCounting) {
  auto s = FastSettings();
  s.passwordChecksPerAddress = {2, 60'000};
  s.codeRequestsPerAddress = {2, 3'600'000};
  s.resetsPerAddress = {2, 3'600'000};
  s.passwordFailuresPerName = {{5, 60'000}};
  s.resetFailuresPerName = {{5, 60'000}};
  s.wrongEmailResetsPerName = {{5, 60'000}};
  s.wrongEmailCodeRequestsPerAccount = {5, 3'600'000};
  Instance one(*storage, clock, dbDir.Path() / "outbox", s);
  struct Case {
    const char* path;
    const char* refusal;
  };
  const Case cases[] = {{CloudFunPath::gameLogIn, E_LogInState::login_fail},
                        {CloudFunPath::gameSignOut, E_LogInState::signout_no_user},
                        {CloudFunPath::gameSendRetrievalCode, E_LogInState::no_user},
                        {CloudFunPath::gameRetrievalPassward, E_LogInState::reset_fail}};
  const std::string names[] = {std::string(65 * 1024, 'n'), std::string(65, 'n'), "abcd"};
  for (const auto& c : cases) {
    for (const auto& name : names) {
      for (int i = 0; i < 4; ++i) {
        const auto r = one.Call(c.path, CloudUserData{"", name, "", "secret1", "x@example.com", "ABCD"}.ToJson());
        EXPECT_EQ(r.status, 200) << c.path << " " << name.size();
        EXPECT_EQ(State(r), c.refusal) << c.path << " " << name.size();
      }
      for (const char* prefix : {"password:", "reset:", "reset-wrong-email:", "code-unknown:"})
        EXPECT_EQ(storage->CountAttempts(prefix + name, clock.NowMs(), 3'600'000).count, 0) << prefix << c.path;
    }
  }
  // Nothing was counted against the address either.
  EXPECT_EQ(one.LogIn("valid1", "secret1", "198.51.100.1").status, 200);
  EXPECT_EQ(one.LogIn("valid1", "secret1", "198.51.100.1").status, 200);
  EXPECT_EQ(one.LogIn("valid1", "secret1", "198.51.100.1").status, 429);
}

BX_ENGINE_SUITE(ImpossibleNames);

// A mailer that fails while told to.
class FlakyMailer : public server::Mailer {
 public:
  explicit FlakyMailer(server::Mailer& real) : real_(real) {}
  server::MailResult Send(const server::MailMessage& m) override {
    if (failing) return server::MailResult{false, "", "relay is down"};
    return real_.Send(m);
  }
  std::atomic<bool> failing{false};

 private:
  server::Mailer& real_;
};

class FailedMailing : public EngineTest {
 protected:
  server::ManualClock clock;
};

TEST_P(FailedMailing, KeepsTheEarlierCode) {
  TempDir outbox;
  server::OutboxMailer real(outbox.Path(), "Brevantix <no-reply@localhost>");
  FlakyMailer flaky(real);
  Instance one(*storage, clock, dbDir.Path() / "unused", FastSettings(), &flaky);
  ASSERT_EQ(State(one.Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"henry", "", "secret1", "h@example.com", ""}.ToJson())),
            E_LogInState::signin_success);
  const auto request = CloudUserData{"", "henry", "", "", "h@example.com", ""}.ToJson();
  ASSERT_EQ(State(one.Call(CloudFunPath::gameSendRetrievalCode, request)), E_LogInState::send_success);
  const std::string mailed = LatestCode(outbox.Path());
  ASSERT_EQ(mailed.size(), 4u);
  flaky.failing = true;
  EXPECT_EQ(State(one.Call(CloudFunPath::gameSendRetrievalCode, request)), E_LogInState::send_fail);
  EXPECT_TRUE(one.log.Contains("relay is down"));
  clock.Advance(60'000);
  EXPECT_EQ(State(one.Call(CloudFunPath::gameRetrievalPassward,
                           CloudUserData{"", "henry", "", "newpass1", "h@example.com", mailed}.ToJson())),
            E_LogInState::reset_success);
  EXPECT_EQ(State(one.LogIn("henry", "newpass1", "198.51.100.1")), E_LogInState::login_success);
}

TEST_P(FailedMailing, ASentCodeReplacesTheEarlierOne) {
  TempDir outbox;
  server::OutboxMailer real(outbox.Path(), "Brevantix <no-reply@localhost>");
  Instance one(*storage, clock, dbDir.Path() / "unused", FastSettings(), &real);
  ASSERT_EQ(State(one.Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{"henry", "", "secret1", "h@example.com", ""}.ToJson())),
            E_LogInState::signin_success);
  const auto request = CloudUserData{"", "henry", "", "", "h@example.com", ""}.ToJson();
  ASSERT_EQ(State(one.Call(CloudFunPath::gameSendRetrievalCode, request)), E_LogInState::send_success);
  const std::string first = LatestCode(outbox.Path());
  std::string second = first;
  // Codes are random: ask again until the new one differs (four symbols of 32 almost always do).
  for (int i = 0; i < 5 && second == first; ++i) {
    clock.Advance(1000);
    ASSERT_EQ(State(one.Call(CloudFunPath::gameSendRetrievalCode, request)), E_LogInState::send_success);
    second = LatestCode(outbox.Path());
  }
  ASSERT_NE(first, second);
  const auto reset = [&](const std::string& code) {
    return State(one.Call(CloudFunPath::gameRetrievalPassward,
                          CloudUserData{"", "henry", "", "newpass1", "h@example.com", code}.ToJson()));
  };
  EXPECT_EQ(reset(first), E_LogInState::reset_fail);
  EXPECT_EQ(reset(second), E_LogInState::reset_success);
}

BX_ENGINE_SUITE(FailedMailing);

// Uploads per account are held to a quota per minute and per day, answered 429 with the wait.
class UploadQuota : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    auto s = FastSettings();
    s.uploadsPerAccount = {{3, 60'000}, {5, 24 * 3'600'000}};
    one = std::make_unique<Instance>(*storage, clock, dbDir.Path() / "outbox", s);
    for (const char* name : {"uploader", "neighbour"}) {
      const auto made = one->Call(CloudFunPath::gameSignIn, CloudUserDataSignIn{name, "", "secret1", "", ""}.ToJson());
      ASSERT_EQ(State(made), E_LogInState::signin_success);
      ids.push_back(made.body["_id"].get<std::string>());
    }
  }
  server::Reply Upload(const std::string& id, const std::string& clientId) {
    auto body = CloudSportData{"", id, "Stepper", "PlaneWar", 1, 2, 3, 0}.ToJson();
    body["clientId"] = clientId;
    return one->Call(CloudFunPath::gameAddSportData, body);
  }
  std::size_t Stored(const std::string& id) {
    return storage->QuerySportRecords({id, "Stepper", 0, INT64_MAX, 1000}).size();
  }
  server::ManualClock clock;
  std::unique_ptr<Instance> one;
  std::vector<std::string> ids;
};

TEST_P(UploadQuota, PerMinuteAndPerDayWithTheWait) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(State(Upload(ids[0], "play-" + std::to_string(i))), E_CloudDataState::add_success);
    clock.Advance(10'000);
  }
  auto held = Upload(ids[0], "play-3");
  EXPECT_EQ(held.status, 429);
  EXPECT_EQ(held.body["error"], "rate_limited");
  EXPECT_EQ(held.retryAfterSeconds, 30);  // the first upload leaves the minute 60 s after it
  // A repeat of an upload already stored is answered as before; another account has its own quota.
  const auto again = Upload(ids[0], "play-1");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(State(again), E_CloudDataState::add_success);
  EXPECT_EQ(State(Upload(ids[1], "other-0")), E_CloudDataState::add_success);

  clock.Advance(30'000);
  EXPECT_EQ(State(Upload(ids[0], "play-3")), E_CloudDataState::add_success);
  clock.Advance(60'000);
  EXPECT_EQ(State(Upload(ids[0], "play-4")), E_CloudDataState::add_success);
  held = Upload(ids[0], "play-5");  // five today
  EXPECT_EQ(held.status, 429);
  EXPECT_GT(held.retryAfterSeconds, 23 * 3600);
  EXPECT_EQ(Stored(ids[0]), 5u);
  clock.Advance(24 * 3'600'000);
  EXPECT_EQ(State(Upload(ids[0], "play-5")), E_CloudDataState::add_success);
}

TEST_P(UploadQuota, ParallelUploadsAreHeldToIt) {
  CpuLoad load(2);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 32; ++i)
    threads.emplace_back([&, i] {
      ++ready;
      while (ready.load() < 32) std::this_thread::yield();
      Upload(ids[0], "burst-" + std::to_string(i));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Stored(ids[0]), 3u);
}

BX_ENGINE_SUITE(UploadQuota);

// Counted events older than every window leave the table, whatever their key.
class AttemptPruning : public EngineTest {
 protected:
  server::ManualClock clock;
};

TEST_P(AttemptPruning, DropsEventsOlderThanTheLongestWindow) {
  auto s = FastSettings();
  s.passwordFailuresPerName = {{5, 60'000}, {20, 3'600'000}};
  s.passwordChecksPerAddress = {100, 60'000};
  Instance one(*storage, clock, dbDir.Path() / "outbox", s);
  for (int i = 0; i < 3; ++i) one.LogIn("ghost" + std::to_string(i), "guess1", Stranger(i));
  const auto counted = [&](const std::string& key) {
    return storage->CountAttempts(key, clock.NowMs(), 100LL * 3'600'000).count;
  };
  ASSERT_EQ(counted("password:ghost0"), 1);
  // Within the longest window: a call half an hour later keeps them.
  clock.Advance(30 * 60'000);
  one.LogIn("fresh1", "guess1", Stranger(9));
  EXPECT_EQ(counted("password:ghost0"), 1);
  // Past it (and the ten minutes between prunings): the next call drops them, not the fresh one.
  clock.Advance(40 * 60'000);
  one.LogIn("fresh2", "guess1", Stranger(9));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(counted("password:ghost" + std::to_string(i)), 0) << i;
  EXPECT_EQ(counted("password:fresh1"), 1);
  EXPECT_EQ(counted("password:fresh2"), 1);
}

BX_ENGINE_SUITE(AttemptPruning);

}  // namespace
}  // namespace servertest
