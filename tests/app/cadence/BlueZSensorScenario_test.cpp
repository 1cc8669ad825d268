// Standard sensors through the real BlueZ central against a fake BlueZ on a private bus: a heart-rate strap and
// a cycling cadence sensor are found beside our devices by the services they advertise, connected in the two
// slots, subscribed to their measurements, and their notifications ride the cadence screen.
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>

#include "CadenceWorld.h"
#include "app/cadence/CD_RideMain.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceLink.h"
#include "engine/ui/Graphic.h"
#include "platform/ble/BluezCentral.h"
#include "platform/ble/testing/FakeBluez.h"
#include "platform/ble/testing/PrivateBus.h"

namespace {

using platform::ble::testing::FakeBluez;

// Spells a 16-bit Bluetooth id as the long UUID string in which the fake BlueZ is given its
// services and characteristics.
std::string Long(uint16_t id) {
  const auto a = sensors::LongUuid(id);
  return std::string(a.begin(), a.end());
}

// Connects the real central and the fake BlueZ over a private bus inside one process. Both are
// served from the test's own thread, so nothing moves unless the scene is ticked.
class BlueZSensorScenarioTest : public CadenceWorld {
 protected:
  void SetUp() override {
    CadenceWorld::SetUp();
    // The bus has to be up before the fake and the central are created, since both connect to it.
    ASSERT_TRUE(bus.Running()) << bus.Error();
    fake = std::make_unique<FakeBluez>();
    ASSERT_EQ(fake->Error(), "");
    central = std::make_unique<platform::ble::BluezCentral>();
    // The fake answers bus calls only when Process runs. Hooking it into the frame lets each tick
    // serve it, so the central gets its replies while the test waits.
    scene->AddFrameHook([this] { fake->Process(); });
    DeviceLinkOptions o;
    o.device = "bluez";
    o.central = central.get();
    o.banner = false;
    DeviceLink::Install(*scene, o);
  }
  void TearDown() override {
    // The scene goes first: its frame hook uses the fake and the device link holds a plain pointer
    // to the central. The sightings are static and would otherwise be seen by the next test.
    scene.reset();
    central.reset();
    fake.reset();
    SensorSightings::Clear();
    CadenceWorld::TearDown();
  }
  // Ticks until the condition holds or 20 s of real time have passed. Between ticks it sleeps in
  // poll for at most 5 ms and wakes early when either bus connection has data, so it neither spins
  // nor delays a message.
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

  // Declared first so that it is destroyed last, after both of its clients.
  platform::ble::testing::PrivateBus bus;
  std::unique_ptr<FakeBluez> fake;
  std::unique_ptr<platform::ble::BluezCentral> central;
};

TEST_F(BlueZSensorScenarioTest, AStrapAndACadenceSensorAreFoundConnectedAndRideTheScreen) {
  const std::string strap = "D0:00:00:00:00:01", cadence = "D0:00:00:00:00:02";
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  std::vector<std::string> found;
  ctl.decice_1.SetCallBackFun([&](const std::string& k, const std::string& v) {
    if (k == "BluetoothDeviceFound") found.push_back(v);
  });
  ctl.decice_1.Scan();
  // The devices are added once discovery is running, so they arrive as new finds during the scan.
  // The headphones advertise no sensor service and must not be reported.
  ASSERT_TRUE(RunUntil([&] { return fake->Discovering(); }));
  fake->AddDevice("D0:00:00:00:00:09", "Headphones");
  fake->AddSensor(strap, "HRM-Pro", Long(0x180D), Long(0x2A37));
  fake->AddSensor(cadence, "CADENCE 1234", Long(0x1816), Long(0x2A5B));
  ASSERT_TRUE(RunUntil([&] { return found.size() >= 2; }));
  // Runs a little longer after the second find, so that a wrongly reported third device would
  // still get into the list.
  Run(0.1);
  EXPECT_EQ(found, (std::vector<std::string>{strap + ",HRM-Pro", cadence + ",CADENCE 1234"}));
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt(strap)), "[HR]");
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt(cadence)), "[CSC]");

  // The slots are filled in the reverse of the order found, so the kind of sensor must follow the
  // address and not the position.
  ctl.decice_1.Connect(DeviceFound{"CADENCE 1234", cadence});
  ctl.decice_2.Connect(DeviceFound{"HRM-Pro", strap});
  ASSERT_TRUE(RunUntil([&] { return ctl.decice_1.State == "Connected" && ctl.decice_2.State == "Connected"; }))
      << ctl.decice_1.State << " " << ctl.decice_2.State;
  EXPECT_TRUE(fake->Notifying(cadence));
  EXPECT_TRUE(fake->Notifying(strap));
  // The cadence sensor puts its slot into the ride mode; the strap delivers only a heart rate and
  // leaves its slot without a mode.
  EXPECT_EQ(ctl.decice_1.dataMode.gameMode, "Keyboard_Ride");
  EXPECT_EQ(ctl.decice_2.dataMode.gameMode, "");
  EXPECT_TRUE(fake->writes.empty()) << "nothing of ours is written to a standard sensor";

  engine::GameObject* screen = Open("CD_RideMain");
  ASSERT_NE(screen, nullptr);
  auto* ride = screen->GetComponent<CD_RideMain>();
  ASSERT_NE(ride, nullptr);
  // Crank revolutions 65534, 65535, 1, 3 (wrapping) and wheel revolutions 100 .. 130: 5 revolutions after the
  // first notification, 30 wheel turns of 2.096 m.
  const uint16_t cranks[] = {65534, 65535, 1, 3};
  for (int i = 0; i < 4; ++i) {
    const uint32_t wheel = 100 + 10 * i;
    const uint16_t crank = cranks[i], t = static_cast<uint16_t>(1024 * i);
    // Flags 3 announce wheel and crank data. The wheel count takes four little-endian bytes, of
    // which the upper three are 0 because it stays at or below 130. Event times count in 1/1024 s,
    // so 1024 * i puts the notifications one second apart.
    ASSERT_TRUE(fake->Notify(cadence, {3, static_cast<uint8_t>(wheel), 0, 0, 0, static_cast<uint8_t>(t),
                                       static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(crank),
                                       static_cast<uint8_t>(crank >> 8), static_cast<uint8_t>(t),
                                       static_cast<uint8_t>(t >> 8)}));
    // Waits until each notification has been counted before sending the next, so the differences
    // are taken one by one.
    ASSERT_TRUE(RunUntil([&] { return ctl.decice_1.sensor.Readings().notifications == static_cast<uint32_t>(i + 1); }));
    if (i == 0) Run(0.05);  // the screen takes the first total in
  }
  // In the heart-rate flags 0x06 leaves the lowest bit clear, so the rate is the single byte that
  // follows: 128.
  ASSERT_TRUE(fake->Notify(strap, {0x06, 128}));
  ASSERT_TRUE(RunUntil([&] { return ctl.decice_2.sensor.Readings().heartRate == 128; }));
  Run(0.05);
  EXPECT_EQ(ride->ride_count, 5);
  EXPECT_EQ(ride->RunScore->text, "5");
  // 62.88 m is 0.06288 km, cut off and not rounded to three decimals.
  EXPECT_EQ(ride->RunLength->text, "0.062") << "30 x 2.096 m";
  const std::string line = ride->SummaryLine();
  EXPECT_NE(line.find("revolutions=5"), std::string::npos) << line;
  EXPECT_NE(line.find("heart=128"), std::string::npos) << line;
  ASSERT_NE(ride->statusText, nullptr);
  EXPECT_EQ(ride->statusText->text, UI_Language::SensorHeartRate + " 128") << "the strap in slot 2 shows on screen";

  // A malformed measurement is counted and rides nothing.
  ASSERT_TRUE(fake->Notify(cadence, {2, 9}));
  ASSERT_TRUE(RunUntil([&] { return ctl.decice_1.sensor.Readings().malformed == 1; }));
  Run(0.05);
  EXPECT_EQ(ride->ride_count, 5);
}

}  // namespace
