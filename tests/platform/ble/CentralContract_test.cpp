// The Central contract (Central.h) checked the same way on the scripted fake and on the BlueZ backend over a
// fake BlueZ: each driver plays the device side its own way, the assertions are shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BlueZRig.h"
#include "platform/ble/FakeCentral.h"

using platform::ble::Bytes;
using platform::ble::Central;

namespace central_contract_test {

const std::string kSvc = "0000fff0-0000-1000-8000-00805f9b34fb";
const std::string kChr = "0000fff1-0000-1000-8000-00805f9b34fb";
const std::string kGap = "00001800-0000-1000-8000-00805f9b34fb";
const std::string kName = "00002a00-0000-1000-8000-00805f9b34fb";

// The scripted fake: the device side is what the driver scripts after each request.
class FakeDriver {
 public:
  static constexpr const char* kName = "Fake";
  Central& central() { return fake; }
  bool Ready() {
    bool done = false;
    fake.Initialize({[&] { done = true; }, {}});
    fake.SucceedInitialize();
    fake.Poll();
    return done;
  }
  void AddDevice(const std::string&) {}
  // What the device does after a Connect and a Subscribe request.
  void Serve(const std::string& address) {
    if (failConnect_ && fake.IsConnected(address) && !fake.IsSubscribed(address, kChr)) {
      fake.DropLink(address);
      return;
    }
    fake.Discover(address, kGap, central_contract_test::kName);
    fake.Discover(address, kSvc, kChr);
  }
  void ServeSubscribe(const std::string& address) { fake.CompleteSubscribe(address, kChr); }
  void ServeDisconnect(const std::string& address) { fake.CompleteDisconnect(address); }
  void FailConnects() { failConnect_ = true; }
  void LoseAdapter() { fake.LoseAdapter(); }
  bool Notify(const std::string& address, const Bytes& b) { return fake.Notify(address, kChr, b); }
  bool Until(const std::function<bool()>& done) {
    for (int i = 0; i < 10 && !done(); ++i) fake.Poll();
    return done();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) fake.Poll();
  }

 private:
  platform::ble::FakeCentral fake;
  bool failConnect_ = false;
};

// The BlueZ backend: the fake BlueZ answers by itself; Serve* have nothing to do.
class BlueZDriver {
 public:
  static constexpr const char* kName = "BlueZ";
  Central& central() { return *rig.central; }
  bool Ready() {
    int answers = 0, ok = 0;
    rig.central->Initialize({[&] { ++answers, ++ok; }, [&](const std::string&) { ++answers; }});
    return rig.Until([&] { return answers > 0; }) && ok == 1;
  }
  void AddDevice(const std::string& address) {
    rig.fake->AddDevice(address, "VormekAnd_1");
    Ready();  // the fresh object list includes it
  }
  void Serve(const std::string&) {}
  void ServeSubscribe(const std::string&) {}
  void ServeDisconnect(const std::string&) {}
  void FailConnects() { rig.fake->failConnect = true; }
  void LoseAdapter() { rig.fake->SetPowered(false); }
  bool Notify(const std::string& address, const Bytes& b) { return rig.fake->Notify(address, b); }
  bool Until(const std::function<bool()>& done) { return rig.Until(done); }
  void Settle() { Ready(); }

 private:
  bluez_test::BlueZRig rig;
};

template <typename Driver>
class CentralContract : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(d.Ready()); }
  platform::ble::ConnectCallbacks Connect() {
    return {[this](const std::string& a, const std::string& s, const std::string& c) { chars.push_back(a + " " + s + " " + c); },
            [this](const std::string& a) { lost.push_back(a); }};
  }
  platform::ble::SubscribeCallbacks Subscribe() {
    return {[this](const std::string& a, const std::string&) { subscribed.push_back(a); },
            [this](const std::string&, const std::string&, const Bytes& b) { data.push_back(b); }};
  }
  void Connected(const std::string& address) {
    d.AddDevice(address);
    d.central().Connect(address, Connect());
    d.Serve(address);
    const size_t want = chars.size() + 2;
    ASSERT_TRUE(d.Until([&] { return chars.size() >= want; }));
  }

  Driver d;
  std::vector<std::string> chars, lost, subscribed, dones;
  std::vector<Bytes> data;
};

struct Names {
  template <typename T>
  static std::string GetName(int) {
    return T::kName;
  }
};
using Drivers = ::testing::Types<FakeDriver, BlueZDriver>;
TYPED_TEST_SUITE(CentralContract, Drivers, Names);

TYPED_TEST(CentralContract, ASecondConnectReportsTheCharacteristicsAgain) {
  this->Connected("C0:00:00:00:00:01");
  const auto first = this->chars;
  EXPECT_NE(std::find(first.begin(), first.end(), "C0:00:00:00:00:01 " + kSvc + " " + kChr), first.end());
  this->d.central().Connect("C0:00:00:00:00:01", this->Connect());
  ASSERT_TRUE(this->d.Until([&] { return this->chars.size() >= 2 * first.size(); }));
  this->d.Settle();
  EXPECT_EQ(std::vector<std::string>(this->chars.begin() + static_cast<long>(first.size()), this->chars.end()), first);
  EXPECT_TRUE(this->lost.empty());
}

TYPED_TEST(CentralContract, ASubscribeFromACallbackAndASecondSubscribeBothReportSubscribed) {
  const std::string a = "C0:00:00:00:00:02";
  this->d.AddDevice(a);
  this->d.central().Connect(a, {[&](const std::string& addr, const std::string& s, const std::string& c) {
                                  if (c == kChr) this->d.central().Subscribe(addr, s, c, this->Subscribe());
                                },
                                {}});
  this->d.Serve(a);
  ASSERT_TRUE(this->d.Until([&] { return !this->subscribed.empty() || (this->d.ServeSubscribe(a), false); }));
  this->d.central().Subscribe(a, kSvc, kChr, this->Subscribe());
  ASSERT_TRUE(this->d.Until([&] { return this->subscribed.size() == 2; }));
  ASSERT_TRUE(this->d.Notify(a, {25, 1, 128}));
  ASSERT_TRUE(this->d.Notify(a, {25, 1, 128}));
  ASSERT_TRUE(this->d.Until([&] { return this->data.size() >= 2; }));
  this->d.Settle();
  EXPECT_EQ(this->data, (std::vector<Bytes>{{25, 1, 128}, {25, 1, 128}})) << "equal values each arrive, once";
}

TYPED_TEST(CentralContract, ARequestedDisconnectGivesOneReport) {
  const std::string a = "C0:00:00:00:00:03";
  this->Connected(a);
  this->d.central().Disconnect(a, [&](const std::string& addr) { this->dones.push_back(addr); });
  this->d.ServeDisconnect(a);
  ASSERT_TRUE(this->d.Until([&] { return !this->dones.empty(); }));
  this->d.Settle();
  EXPECT_EQ(this->dones, std::vector<std::string>{a});
  EXPECT_TRUE(this->lost.empty());
}

TYPED_TEST(CentralContract, AFailedConnectReportsDisconnected) {
  const std::string a = "C0:00:00:00:00:04";
  this->d.AddDevice(a);
  this->d.FailConnects();
  this->d.central().Connect(a, this->Connect());
  this->d.Serve(a);
  ASSERT_TRUE(this->d.Until([&] { return !this->lost.empty(); }));
  this->d.Settle();
  EXPECT_EQ(this->lost, std::vector<std::string>{a});
  EXPECT_TRUE(this->chars.empty());
}

TYPED_TEST(CentralContract, LosingTheAdapterReportsEachConnectedDevice) {
  this->Connected("C0:00:00:00:00:05");
  this->Connected("C0:00:00:00:00:06");
  this->d.LoseAdapter();
  ASSERT_TRUE(this->d.Until([&] { return this->lost.size() >= 2; }));
  this->d.Settle();
  std::sort(this->lost.begin(), this->lost.end());
  EXPECT_EQ(this->lost, (std::vector<std::string>{"C0:00:00:00:00:05", "C0:00:00:00:00:06"}));
}

}  // namespace central_contract_test
