// The device-link scenario of the simulated device, unchanged, on the BlueZ central against a fake BlueZ on a
// private bus: scan, connect, subscribe, mode request and readings through D-Bus.
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>

#include "DeviceTestSupport.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceBootstrap.h"
#include "app/device/DeviceLink.h"
#include "app/device/DeviceLinkScene.h"
#include "app/device/UI_BluetoothInterface.h"
#include "engine/GameObject.h"
#include "engine/RecordingShell.h"
#include "platform/ble/BluezCentral.h"
#include "platform/ble/testing/FakeBluez.h"
#include "platform/ble/testing/PrivateBus.h"

namespace {

using platform::ble::testing::FakeBluez;

class BlueZScenarioTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ASSERT_TRUE(bus.Running()) << bus.Error();
    fake = std::make_unique<FakeBluez>();
    ASSERT_EQ(fake->Error(), "");
    fake->onWrite = [this](const FakeBluez::Write& w) {
      if (w.value == FakeBluez::Bytes{24, 23}) fake->Notify(w.address, {23, 29, 0});
    };
    central = std::make_unique<platform::ble::BluezCentral>();
    scene->AddFrameHook([this] { fake->Process(); });
  }
  void TearDown() override {
    scene.reset();
    central.reset();
    fake.reset();
    DeviceFixture::TearDown();
  }
  // Frames of 0.01 s, each also waiting (briefly) for bus traffic, until done or a generous wall-time bound.
  bool RunUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scene->Tick(0.01);
      pollfd fds[2] = {{fake->Fd(), POLLIN, 0}, {central->BusFd(), POLLIN, 0}};
      ::poll(fds, 2, 5);
    }
    return true;
  }

  platform::ble::testing::PrivateBus bus;
  std::unique_ptr<FakeBluez> fake;
  std::unique_ptr<platform::ble::BluezCentral> central;
};

TEST_F(BlueZScenarioTest, TheDeviceLinkSceneConnectsReadsTheModeAndDecodesReadings) {
  const std::string addr = "C0:11:22:33:44:55";
  DeviceLinkOptions o;
  o.device = "bluez";
  o.central = central.get();
  DeviceLink::Install(*scene, o);
  device::RegisterTemplates(scene->templates());
  engine::GameObject* root = scene->Instantiate("devicelink");
  ASSERT_NE(root, nullptr);
  DeviceBootstrap* boot = root->GetComponent<DeviceBootstrap>();
  ASSERT_NE(boot, nullptr);
  ASSERT_TRUE(RunUntil([&] { return fake->Discovering(); }));
  fake->AddDevice("C0:11:22:33:44:99", "SomeoneElse");
  fake->AddDevice(addr, "VormekAnd_12");
  ASSERT_TRUE(RunUntil([&] { return boot->Ready(); })) << "words so far: " << boot->wordsSeen.size();
  BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
  EXPECT_EQ(slot.State, "Connected");
  EXPECT_EQ(slot.Address(), addr);
  EXPECT_EQ(slot.dataMode.gameMode, "Stepper");
  EXPECT_TRUE(fake->Notifying(addr));
  ASSERT_FALSE(fake->writes.empty());
  EXPECT_EQ(fake->writes[0].value, (FakeBluez::Bytes{24, 23}));
  EXPECT_EQ(fake->writes[0].type, "request");

  // Notifications keep their order, so once the last (the only 2) is decoded all before it are too.
  for (const uint8_t v : {1, 0, 1, 1, 0, 2}) ASSERT_TRUE(fake->Notify(addr, {25, v, 128}));
  ASSERT_TRUE(RunUntil([&] { return slot.dataMode.gameData == 2; }));
  scene->Broadcast("OnRunEnd");
  auto* shell = dynamic_cast<engine::RecordingShell*>(&scene->shell());
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->reports.size(), 1u);
  const std::string& line = shell->reports[0];
  for (const char* part : {"devicelink: link bluez", "Initialize>Scan>BluetoothDeviceFound>Subscribe>Connected>StopScan",
                           "found VormekAnd_12 (C0:11:22:33:44:55)", "slot 1 Connected", "mode Stepper",
                           "readings 6 (0..2, 4 changes): 1,0,1,1,0,2"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;

  // The device goes away mid-session: the slot hears it and clears its decoded state.
  fake->RemoveDevice(addr);
  ASSERT_TRUE(RunUntil([&] { return slot.State == "Disconnect"; }));
  EXPECT_EQ(slot.dataMode.gameMode, "");
}

}  // namespace

namespace {

class BlueZSlotTest : public BlueZScenarioTest {
 protected:
  BleDevice& Slot() { return BleDeviceControll::GetInstance().decice_1; }
  void Install(double connectTimeout = 20) {
    DeviceLinkOptions o;
    o.device = "bluez";
    o.central = central.get();
    o.connectTimeout = connectTimeout;
    DeviceLink::Install(*scene, o);
  }
  // Simulated time passes in larger frames while nothing is expected from the bus.
  void Wait(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.25); ++i) {
      scene->Tick(0.25);
      pollfd fds[2] = {{fake->Fd(), POLLIN, 0}, {central->BusFd(), POLLIN, 0}};
      ::poll(fds, 2, 1);
    }
  }
};

// Service discovery that never ends: "Connectting" for good was a hang. The slot gives up after the time-out,
// BlueZ is asked to disconnect, and a later Connect of the now well-behaved device works.
TEST_F(BlueZSlotTest, AStuckServiceDiscoveryIsGivenUpAndALaterConnectWorks) {
  const std::string addr = "C0:11:22:33:44:55";
  Install(20);
  fake->AddDevice(addr, "VormekAnd_12");
  fake->stallDiscovery = true;
  BleDevice& slot = Slot();
  slot.Scan();
  ASSERT_TRUE(RunUntil([&] { return fake->Discovering(); }));
  slot.Connect(DeviceFound{"VormekAnd_12", addr});
  ASSERT_TRUE(RunUntil([&] { return fake->Connected(addr); }));
  Wait(15);
  EXPECT_EQ(slot.State, "Connectting");
  Wait(6);
  EXPECT_EQ(slot.State, "Disconnect");
  EXPECT_TRUE(slot.connectTimedOut);
  ASSERT_TRUE(RunUntil([&] { return !fake->Connected(addr); })) << "BlueZ was asked to disconnect";
  fake->stallDiscovery = false;
  slot.Connect(DeviceFound{"VormekAnd_12", addr});
  ASSERT_TRUE(RunUntil([&] { return slot.State == "Connected"; }));
  EXPECT_FALSE(slot.connectTimedOut);
}

}  // namespace

namespace {

// Switched off at start: the scan reports the adapter off and switches it on; once BlueZ reports it powered
// the link starts again by itself and the scan finds the device.
TEST(BlueZAdapterOff, TheScanStartsOnceTheSwitchedOnAdapterReportsPowered) {
  platform::ble::testing::PrivateBus bus;
  ASSERT_TRUE(bus.Running()) << bus.Error();
  FakeBluez fake({.powered = false});
  platform::ble::BluezCentral central;
  DeviceSingletons::Reset();
  engine::Log log;
  log.Capture();
  engine::RecordingShell shell;
  engine::Scene scene(engine::SceneServices{&log, nullptr, nullptr, &shell});
  scene.AddFrameHook([&] { fake.Process(); });
  DeviceLinkOptions o;
  o.device = "bluez";
  o.central = &central;
  o.banner = false;
  DeviceLink::Install(scene, o);
  BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
  std::vector<std::string> words;
  slot.SetCallBackFun([&](const std::string& k, const std::string& v) { words.push_back(k + " " + v); });
  fake.AddDevice("C0:11:22:33:44:55", "VormekAnd_12");
  slot.Scan();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto found = [&] {
    for (auto& w : words)
      if (w.find("BluetoothDeviceFound C0:11:22:33:44:55") != std::string::npos) return true;
    return false;
  };
  bool reportedOff = false;
  while (!found() && std::chrono::steady_clock::now() < end) {
    scene.Tick(0.01);
    reportedOff = reportedOff || slot.scan.State == "InitializeError";
    if (fake.Discovering()) fake.Advertise("C0:11:22:33:44:55");
    pollfd fds[2] = {{fake.Fd(), POLLIN, 0}, {central.BusFd(), POLLIN, 0}};
    ::poll(fds, 2, 5);
  }
  EXPECT_TRUE(reportedOff) << "the adapter was off at first";
  EXPECT_TRUE(fake.Powered());
  EXPECT_TRUE(found());
  EXPECT_EQ(slot.scan.State, "Scan");
  DeviceSingletons::Reset();
}

}  // namespace
