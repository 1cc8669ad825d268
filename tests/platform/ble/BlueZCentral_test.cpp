#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BlueZRig.h"

using bluez_test::BlueZRig;
using platform::ble::Bytes;
using platform::ble::testing::FakeBluez;

namespace {

const std::string kAddr = "C0:11:22:33:44:55";
const std::string kAddr2 = "C0:11:22:33:44:66";
const std::string kSvc = "0000fff0-0000-1000-8000-00805f9b34fb";
const std::string kChr = "0000fff1-0000-1000-8000-00805f9b34fb";
using Pair = std::pair<std::string, std::string>;

struct Init {
  int succeeded = 0, failed = 0;
  std::string error;
  platform::ble::InitCallbacks Callbacks() {
    return {[this] { ++succeeded; }, [this](const std::string& e) {
              ++failed;
              error = e;
            }};
  }
  int Answers() const { return succeeded + failed; }
};

// What the central reported, in order.
struct Heard {
  std::vector<Pair> found;  // address, name
  std::vector<Bytes> adverts;
  std::vector<std::string> characteristics;  // "address service characteristic"
  std::vector<std::string> disconnected, disconnectDone, subscribed, written, unsubscribed;
  std::vector<Bytes> data, reads;

  platform::ble::ScanCallbacks Scan() {
    return {[this](const std::string& a, const std::string& n) { found.push_back({a, n}); },
            [this](const std::string& a, const std::string& n, int, const Bytes& m) {
              found.push_back({a, n});
              adverts.push_back(m);
            }};
  }
  platform::ble::ConnectCallbacks Connect() {
    return {[this](const std::string& a, const std::string& s, const std::string& c) {
              characteristics.push_back(a + " " + s + " " + c);
            },
            [this](const std::string& a) { disconnected.push_back(a); }};
  }
  platform::ble::SubscribeCallbacks Subscribe() {
    return {[this](const std::string& a, const std::string&) { subscribed.push_back(a); },
            [this](const std::string&, const std::string& c, const Bytes& b) {
              EXPECT_EQ(c, kChr);
              data.push_back(b);
            }};
  }
};

class BlueZCentralTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rig.bus.Running()) << rig.bus.Error(); }

  void Initialize() {
    Init init;
    rig.central->Initialize(init.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
    ASSERT_EQ(init.succeeded, 1) << init.error;
  }
  // Every signal the fake sent before this has reached the central once a fresh object list comes back.
  void Barrier() {
    Init init;
    rig.central->Initialize(init.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
  }
  void Connected(const std::string& address) {
    rig.fake->AddDevice(address, "VormekAnd_1");
    Barrier();
    rig.central->Connect(address, heard.Connect());
    const size_t before = heard.characteristics.size();
    ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() >= before + 2; }));
  }
  void Subscribed(const std::string& address) {
    Connected(address);
    rig.central->Subscribe(address, kSvc, kChr, heard.Subscribe());
    ASSERT_TRUE(rig.Until([&] { return !heard.subscribed.empty(); }));
  }

  BlueZRig rig;
  Heard heard;
};

TEST_F(BlueZCentralTest, InitializeSucceedsOnAPoweredAdapterAndRecordsTheUnmappedSettings) {
  ASSERT_EQ(rig.fake->Error(), "");
  Initialize();
  EXPECT_TRUE(rig.central->Ready());
  EXPECT_EQ(rig.central->Problem(), "");
  rig.central->SetScanMode(platform::ble::ScanMode::LowLatency);
  rig.central->SetConnectionPriority(platform::ble::ConnectionPriority::High);
  EXPECT_EQ(rig.central->ScanModeNote(), "LowLatency (not available on this platform)");
  EXPECT_EQ(rig.central->PriorityNote(), "High (not available on this platform)");
}

// Each way the adapter can be unusable gets its own reason, and exactly one answer per Initialize.
TEST(BlueZInitTest, EachUnusableAdapterGetsOneErrorWithItsReason) {
  struct Case {
    const char* what;
    bool startFake;
    FakeBluez::Options options;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"no bluetoothd", false, {}, "bluetoothd is not running"},
      {"no adapter", true, {.adapter = false}, "no Bluetooth adapter found"},
      {"adapter off", true, {.powered = false}, "the Bluetooth adapter hci0 is off"},
  };
  for (const auto& c : cases) {
    BlueZRig rig(c.options, c.startFake);
    ASSERT_TRUE(rig.bus.Running());
    Init first, second;
    rig.central->Initialize(first.Callbacks());
    rig.central->Initialize(second.Callbacks());
    EXPECT_EQ(first.Answers(), 0) << "answers come from Poll, not from inside the call";
    ASSERT_TRUE(rig.Until([&] { return first.Answers() > 0 && second.Answers() > 0; })) << c.what;
    rig.Settle();
    EXPECT_EQ(first.failed, 1) << c.what;
    EXPECT_EQ(first.succeeded, 0) << c.what;
    EXPECT_EQ(second.failed, 1) << c.what;
    EXPECT_NE(first.error.find(c.reason), std::string::npos) << c.what << ": " << first.error;
    EXPECT_NE(rig.central->Problem().find(c.reason), std::string::npos) << c.what;
    EXPECT_FALSE(rig.central->Ready());
  }
}

TEST(BlueZInitTest, ABusPolicyThatShutsTheUserOutIsPermissionDenied) {
  BlueZRig rig({}, true, "org.bluez");
  ASSERT_TRUE(rig.bus.Running()) << rig.bus.Error();
  ASSERT_EQ(rig.fake->Error(), "");
  Init init;
  rig.central->Initialize(init.Callbacks());
  ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
  EXPECT_EQ(init.failed, 1);
  EXPECT_NE(init.error.find("permission denied by the system bus policy"), std::string::npos) << init.error;
}

TEST(BlueZInitTest, NoSystemBusIsAnErrorNotAHang) {
  const char* prev = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::string saved = prev ? prev : "";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/brevantix-no-bus", 1);
  platform::ble::BluezCentral central;
  Init init;
  central.Initialize(init.Callbacks());
  central.Poll();
  EXPECT_EQ(init.failed, 1);
  EXPECT_NE(init.error.find("system bus cannot be reached"), std::string::npos) << init.error;
  if (prev)
    setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  else
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(BlueZInitTest, RequestEnableSwitchesTheAdapterOnOrSaysWhyNot) {
  for (bool refuse : {false, true}) {
    BlueZRig rig({.powered = false, .refusePower = refuse});
    Init init;
    rig.central->Initialize(init.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
    rig.central->RequestEnable();
    ASSERT_TRUE(rig.Until([&] {
      return refuse ? rig.Logged("could not be switched on") : rig.fake->Powered() && rig.central->Problem().empty();
    })) << refuse;
    if (refuse) {
      EXPECT_FALSE(rig.fake->Powered());
      EXPECT_NE(rig.central->Problem().find("rfkill"), std::string::npos) << rig.central->Problem();
    } else {
      Init again;
      rig.central->Initialize(again.Callbacks());
      ASSERT_TRUE(rig.Until([&] { return again.Answers() > 0; }));
      EXPECT_EQ(again.succeeded, 1) << again.error;
    }
  }
}

TEST_F(BlueZCentralTest, DiscoveryReportsDevicesWithAndWithoutNamesAndALateName) {
  Initialize();
  // Known before the scan: one in range now (another program is scanning), one remembered from long ago.
  rig.fake->AddDevice("AA:00:00:00:00:01", "SeenNow");
  rig.fake->AddCachedDevice("AA:00:00:00:00:02", "LongAgo");
  Barrier();
  rig.central->Scan({}, heard.Scan());
  ASSERT_TRUE(rig.Until([&] { return rig.fake->Discovering() && !heard.found.empty(); }));
  EXPECT_EQ(rig.fake->filterTransport, "le");
  EXPECT_TRUE(rig.fake->filterDuplicateData);
  EXPECT_EQ(heard.found, (std::vector<Pair>{{"AA:00:00:00:00:01", "SeenNow"}})) << "only the one BlueZ sees now";
  rig.fake->AddDevice(kAddr, "VormekAnd_12");
  rig.fake->AddDevice(kAddr2, std::nullopt);
  rig.fake->SetName(kAddr2, "VormekLate");
  rig.fake->Advertise("AA:00:00:00:00:02");
  rig.fake->Advertise(kAddr);
  ASSERT_TRUE(rig.Until([&] { return heard.found.size() >= 6; }));
  EXPECT_EQ(heard.found, (std::vector<Pair>{{"AA:00:00:00:00:01", "SeenNow"},
                                            {kAddr, "VormekAnd_12"},
                                            {kAddr2, ""},
                                            {kAddr2, "VormekLate"},
                                            {"AA:00:00:00:00:02", "LongAgo"},
                                            {kAddr, "VormekAnd_12"}}));
  rig.central->StopScan();
  ASSERT_TRUE(rig.Until([&] { return !rig.fake->Discovering(); }));
  rig.fake->AddDevice("AA:00:00:00:00:09", "VormekAfter");
  Barrier();
  EXPECT_EQ(heard.found.size(), 6u) << "nothing is reported once the scan stopped";
}

// Switched off at start: the initialisation fails, the adapter is switched on, and the scan asked for
// meanwhile starts by itself once the adapter reports powered; whoever waits for it hears so too.
TEST(BlueZInitTest, AScanAskedForWhileTheAdapterIsOffStartsOnceItIsPowered) {
  BlueZRig rig({.powered = false});
  Init init;
  rig.central->Initialize(init.Callbacks());
  ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
  EXPECT_EQ(init.failed, 1);
  int poweredOn = 0;
  rig.central->SetPoweredOn([&] { ++poweredOn; });
  Heard heard;
  rig.central->Scan({}, heard.Scan());
  rig.Settle();
  EXPECT_FALSE(rig.fake->Discovering());
  rig.fake->AddDevice(kAddr, "VormekAnd_12");
  rig.central->RequestEnable();
  ASSERT_TRUE(rig.Until([&] { return rig.fake->Discovering() && poweredOn == 1; }));
  EXPECT_TRUE(rig.central->Ready());
  EXPECT_EQ(rig.central->Problem(), "");
  rig.fake->Advertise(kAddr);
  ASSERT_TRUE(rig.Until([&] { return !heard.found.empty(); }));
  EXPECT_EQ(heard.found.front(), (Pair{kAddr, "VormekAnd_12"}));
}

// A device that advertises services is reported with them (lower case) while a services listener is set; the
// others as before. Its GATT holds the advertised service with its notifying measurement.
TEST_F(BlueZCentralTest, AdvertisedServicesReachTheServicesListener) {
  const std::string hrs = "0000180d-0000-1000-8000-00805f9b34fb", hrm = "00002a37-0000-1000-8000-00805f9b34fb";
  std::vector<std::pair<std::string, std::vector<std::string>>> withServices;
  Initialize();
  rig.central->SetFoundWithServices([&](const std::string& a, const std::string& n, const std::vector<std::string>& u) {
    withServices.push_back({a + " " + n, u});
  });
  rig.central->Scan({}, heard.Scan());
  ASSERT_TRUE(rig.Until([&] { return rig.fake->Discovering(); }));
  rig.fake->AddSensor(kAddr2, "HRM", "0000180D-0000-1000-8000-00805F9B34FB", hrm);
  rig.fake->AddDevice(kAddr, "VormekAnd_12");
  ASSERT_TRUE(rig.Until([&] { return !withServices.empty() && !heard.found.empty(); }));
  Barrier();
  ASSERT_EQ(withServices.size(), 1u);
  EXPECT_EQ(withServices[0].first, kAddr2 + " HRM");
  EXPECT_EQ(withServices[0].second, (std::vector<std::string>{hrs}));
  EXPECT_EQ(heard.found, (std::vector<Pair>{{kAddr, "VormekAnd_12"}}));
  rig.central->StopScan();
  rig.central->SetFoundWithServices(nullptr);
  rig.central->Connect(kAddr2, heard.Connect());
  ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() >= 2; }));
  EXPECT_NE(std::find(heard.characteristics.begin(), heard.characteristics.end(), kAddr2 + " " + hrs + " " + hrm),
            heard.characteristics.end())
      << "the measurement is among the characteristics, its service in lower case";
}

TEST_F(BlueZCentralTest, ManufacturerDataIsPassedThrough) {
  Initialize();
  rig.central->Scan({}, heard.Scan());
  rig.fake->AddDevice(kAddr, "VormekAnd_12", {0x34, 0x12, 7, 8});
  ASSERT_TRUE(rig.Until([&] { return !heard.adverts.empty(); }));
  EXPECT_EQ(heard.adverts[0], (Bytes{0x34, 0x12, 7, 8}));
  EXPECT_EQ(heard.found[0], (Pair{kAddr, "VormekAnd_12"}));
}

TEST_F(BlueZCentralTest, ConnectReportsEveryCharacteristicAndASecondConnectReportsThemAgain) {
  Initialize();
  Connected(kAddr);
  const std::vector<std::string> expected{
      kAddr + " 00001800-0000-1000-8000-00805f9b34fb 00002a00-0000-1000-8000-00805f9b34fb",
      kAddr + " " + kSvc + " " + kChr};
  EXPECT_EQ(heard.characteristics, expected);
  rig.central->Connect(kAddr, heard.Connect());
  ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() >= 4; }));
  Barrier();
  EXPECT_EQ(heard.characteristics.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(heard.characteristics.begin() + 2, heard.characteristics.end()), expected);
  EXPECT_TRUE(heard.disconnected.empty());
}

TEST_F(BlueZCentralTest, NotificationsArriveInOrderIncludingEqualValues) {
  Initialize();
  rig.fake->AddDevice(kAddr, "VormekAnd_12");
  Barrier();
  // Subscribing from inside the discovery callback, as the device slot does.
  rig.central->Connect(kAddr, {[&](const std::string& a, const std::string& s, const std::string& c) {
                                 if (c == kChr) rig.central->Subscribe(a, s, c, heard.Subscribe());
                               },
                               {}});
  ASSERT_TRUE(rig.Until([&] { return heard.subscribed.size() == 1; }));
  EXPECT_TRUE(rig.fake->Notifying(kAddr));
  const std::vector<Bytes> sent{{25, 1, 128}, {25, 1, 128}, {25, 0, 128}, {}, {23, 29, 0}, {25, 0, 128}};
  for (const auto& b : sent) ASSERT_TRUE(rig.fake->Notify(kAddr, b));
  ASSERT_TRUE(rig.Until([&] { return heard.data.size() >= sent.size(); }));
  EXPECT_EQ(heard.data, sent);

  // A second subscribe on the active subscription reports subscribed and does not double the data.
  rig.central->Subscribe(kAddr, kSvc, kChr, heard.Subscribe());
  ASSERT_TRUE(rig.Until([&] { return heard.subscribed.size() == 2; }));
  rig.fake->Notify(kAddr, {25, 2, 128});
  ASSERT_TRUE(rig.Until([&] { return heard.data.size() > sent.size(); }));
  Barrier();
  EXPECT_EQ(heard.data.size(), sent.size() + 1);
}

TEST_F(BlueZCentralTest, WritesReadsAndUnsubscribeReachTheDevice) {
  Initialize();
  Subscribed(kAddr);
  rig.central->Write(kAddr, kSvc, kChr, {24, 23}, true, [&](const std::string& c) { heard.written.push_back(c); });
  rig.central->Write(kAddr, kSvc, kChr, {35, 80, 40, 30, 80, 0, 70, 0}, true,
                     [&](const std::string& c) { heard.written.push_back(c); });
  rig.central->Read(kAddr, kSvc, kChr, [&](const std::string&, const Bytes& b) { heard.reads.push_back(b); });
  ASSERT_TRUE(rig.Until([&] { return heard.written.size() == 2 && heard.reads.size() == 1; }));
  ASSERT_EQ(rig.fake->writes.size(), 2u);
  EXPECT_EQ(rig.fake->writes[0].value, (Bytes{24, 23}));
  EXPECT_EQ(rig.fake->writes[0].type, "request");
  EXPECT_EQ(rig.fake->writes[1].value, (Bytes{35, 80, 40, 30, 80, 0, 70, 0}));
  EXPECT_EQ(heard.written, (std::vector<std::string>{kChr, kChr}));
  EXPECT_EQ(heard.reads[0], (Bytes{1, 2, 3, 4, 5}));

  rig.central->Unsubscribe(kAddr, kSvc, kChr, [&](const std::string& c) { heard.unsubscribed.push_back(c); });
  ASSERT_TRUE(rig.Until([&] { return heard.unsubscribed.size() == 1; }));
  EXPECT_FALSE(rig.fake->Notifying(kAddr));
  EXPECT_FALSE(rig.fake->Notify(kAddr, {25, 1, 128}));
}

TEST_F(BlueZCentralTest, AFailedConnectReportsDisconnectedSoThePageCanRetry) {
  Initialize();
  rig.fake->AddDevice(kAddr, "VormekAnd_12");
  Barrier();
  rig.fake->failConnect = true;
  rig.central->Connect(kAddr, heard.Connect());
  rig.central->Connect("00:00:00:00:00:00", heard.Connect());  // never seen by BlueZ
  ASSERT_TRUE(rig.Until([&] { return heard.disconnected.size() == 2; }));
  EXPECT_EQ(heard.disconnected, (std::vector<std::string>{"00:00:00:00:00:00", kAddr}));
  EXPECT_TRUE(rig.Logged("Connect " + kAddr + " failed"));
  rig.fake->failConnect = false;
  rig.central->Connect(kAddr, heard.Connect());
  ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() == 2; }));
}

TEST_F(BlueZCentralTest, ARequestedDisconnectGivesOneReport) {
  Initialize();
  Connected(kAddr);
  rig.central->Disconnect(kAddr, [&](const std::string& a) { heard.disconnectDone.push_back(a); });
  ASSERT_TRUE(rig.Until([&] { return !heard.disconnectDone.empty(); }));
  Barrier();
  EXPECT_EQ(heard.disconnectDone, std::vector<std::string>{kAddr});
  EXPECT_TRUE(heard.disconnected.empty()) << "the link-lost callback does not report it a second time";
  EXPECT_FALSE(rig.fake->Connected(kAddr));
}

// The queue sends them 0.04 s apart, far sooner than the disconnect's answers arrive from a real stack.
TEST_F(BlueZCentralTest, AConnectRightAfterADisconnectConnectsAgain) {
  Initialize();
  Connected(kAddr);
  rig.central->Disconnect(kAddr, [&](const std::string& a) { heard.disconnectDone.push_back(a); });
  rig.central->Connect(kAddr, heard.Connect());
  ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() == 4 && rig.fake->Connected(kAddr); }));
  Barrier();
  EXPECT_EQ(heard.disconnectDone, std::vector<std::string>{kAddr});
  EXPECT_TRUE(heard.disconnected.empty());
  EXPECT_EQ(heard.characteristics.size(), 4u);
}

TEST_F(BlueZCentralTest, ALinkThatDropsIsReportedOnceAndAWriteToAGoneDeviceOnlyLogs) {
  Initialize();
  Subscribed(kAddr);
  rig.fake->DropLink(kAddr);
  // Sent before the central has read the drop: the device is gone mid-write.
  int completions = 0;
  rig.central->Write(kAddr, kSvc, kChr, {24, 23}, true, [&](const std::string&) { ++completions; });
  ASSERT_TRUE(rig.Until([&] { return heard.disconnected.size() == 1 && rig.Logged("failed: the device is gone"); }));
  Barrier();
  EXPECT_EQ(heard.disconnected, std::vector<std::string>{kAddr});
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(rig.fake->Notify(kAddr, {25, 1, 128}));
}

TEST_F(BlueZCentralTest, ADeviceRemovedMidSessionIsReportedDisconnected) {
  Initialize();
  Subscribed(kAddr);
  rig.fake->RemoveDevice(kAddr);
  ASSERT_TRUE(rig.Until([&] { return heard.disconnected.size() == 1; }));
  int completions = 0;
  rig.central->Write(kAddr, kSvc, kChr, {24, 23}, true, [&](const std::string&) { ++completions; });
  rig.central->Poll();
  EXPECT_TRUE(rig.Logged("the device is gone or not connected"));
  Barrier();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(heard.disconnected, std::vector<std::string>{kAddr});
}

// Whatever takes the adapter away, each connected device is reported disconnected once and the reason is kept.
TEST(BlueZLossTest, LosingTheAdapterBluetoothdOrTheBusDisconnectsEveryDevice) {
  struct Case {
    const char* what;
    std::function<void(BlueZRig&)> lose;
    std::string problem;
  };
  const std::vector<Case> cases{
      {"adapter off", [](BlueZRig& r) { r.fake->SetPowered(false); }, "is off"},
      {"adapter removed", [](BlueZRig& r) { r.fake->RemoveAdapter(); }, "adapter was removed"},
      {"bluetoothd gone", [](BlueZRig& r) { r.fake.reset(); }, "bluetoothd stopped"},
      {"bus gone", [](BlueZRig& r) { r.bus.Stop(); }, "system bus connection was lost"},
  };
  for (const auto& c : cases) {
    BlueZRig rig;
    ASSERT_TRUE(rig.bus.Running());
    Init init;
    rig.central->Initialize(init.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return init.Answers() > 0; }));
    Heard heard;
    for (const auto& a : {kAddr, kAddr2}) rig.fake->AddDevice(a, "VormekAnd_1");
    Init barrier;
    rig.central->Initialize(barrier.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return barrier.Answers() > 0; }));
    for (const auto& a : {kAddr, kAddr2}) rig.central->Connect(a, heard.Connect());
    ASSERT_TRUE(rig.Until([&] { return heard.characteristics.size() == 4; })) << c.what;
    c.lose(rig);
    ASSERT_TRUE(rig.Until([&] { return heard.disconnected.size() >= 2; })) << c.what;
    rig.Settle();
    std::sort(heard.disconnected.begin(), heard.disconnected.end());
    EXPECT_EQ(heard.disconnected, (std::vector<std::string>{kAddr, kAddr2})) << c.what;
    EXPECT_NE(rig.central->Problem().find(c.problem), std::string::npos) << c.what << ": " << rig.central->Problem();
    EXPECT_FALSE(rig.central->Ready()) << c.what;
    Init again;
    rig.central->Initialize(again.Callbacks());
    ASSERT_TRUE(rig.Until([&] { return again.Answers() > 0; })) << c.what;
    EXPECT_EQ(again.failed, 1) << c.what;
  }
}

}  // namespace
