// Two devices in two slots, connected by pointer on the Bluetooth page: a device in one slot is not offered for
// the other, and disconnecting one slot leaves the other connected.
#include <functional>

#include "AppWorld.h"
#include "app/device/BleTestData.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/ButtonFun.h"
#include "app/menus/UI_Blutooth.h"
#include "platform/ble/FakeCentral.h"

namespace {

const std::string kA = "AA:00:00:00:00:0A", kB = "BB:00:00:00:00:0B";

class TwoSlots : public AppWorld {
 protected:
  void InstallLink() override {
    DeviceLinkOptions o;
    o.device = "bluez";
    o.central = &fake;
    DeviceLink::Install(*scene, o);
  }
  // Ticks until done() holds (asked once a frame, so it may script the central), at most `frames` frames.
  bool TickUntil(const std::function<bool()>& done, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Tick();
    }
    return false;
  }
  std::vector<std::string> Offered() {
    std::vector<std::string> names;
    for (auto* b : scene->FindObjectsOfType<ButtonFun>())
      if (!b->gameObject().IsDestroying()) names.push_back(b->device->name);
    return names;
  }
  // The devices the central sees while a list scans.
  void Advertise() {
    ASSERT_TRUE(TickUntil([&] { return fake.IsScanning(); }));
    fake.Advertise(kA, "Vormek_A");
    fake.Advertise(kB, "Vormek_B");
    Tick(3);
  }
  // Presses the slot's button, picks the device by name and answers as the device would until the list closes.
  void ConnectBy(const std::string& slotButton, const std::string& name, const std::string& address) {
    Press(slotButton);
    ASSERT_NE(Live<BlutoothScan>(), nullptr);
    if (!initialised) {
      ASSERT_TRUE(TickUntil([&] { return fake.SucceedInitialize(); }));
      initialised = true;
    }
    Advertise();
    ButtonFun* pick = nullptr;
    for (auto* b : scene->FindObjectsOfType<ButtonFun>())
      if (b->device->name == name) pick = b;
    ASSERT_NE(pick, nullptr) << name << " is not offered";
    PressAt(CentreOf(pick->gameObject()));
    ASSERT_TRUE(TickUntil([&] { return fake.IsConnected(address); }));
    ASSERT_TRUE(fake.Discover(address, BleTestData::service_a, BleTestData::characteristic_a));
    ASSERT_TRUE(TickUntil([&] { return fake.CompleteSubscribe(address, BleTestData::characteristic_a); }));
    ASSERT_TRUE(TickUntil([&] {
      fake.Notify(address, BleTestData::characteristic_a, {23, 29, 0});
      Tick();
      return Live<BlutoothScan>() == nullptr;
    }));
  }
  platform::ble::FakeCentral fake;
  bool initialised = false;
};

TEST_F(TwoSlots, TheDeviceInSlotOneIsNotOfferedForSlotTwoAndEachSlotDisconnectsAlone) {
  Open("UI_Blutooth");
  ConnectBy("BtnDevice_1", "Vormek_A", kA);
  ASSERT_EQ(Slot(1).State, E_BleDeviceState::Connected);

  Press("BtnDevice_2");
  ASSERT_NE(Live<BlutoothScan>(), nullptr);
  Advertise();
  EXPECT_EQ(Offered(), (std::vector<std::string>{"Vormek_B"})) << "slot 1's device is offered again";
  Press("Close");
  ASSERT_EQ(Live<BlutoothScan>(), nullptr);

  ConnectBy("BtnDevice_2", "Vormek_B", kB);
  ASSERT_EQ(Slot(2).State, E_BleDeviceState::Connected);
  EXPECT_EQ(Slot(2).Address(), kB);

  // The slot 2 button now disconnects slot 2, and only that link.
  Press("BtnDevice_2");
  ASSERT_TRUE(TickUntil([&] { return fake.CompleteDisconnect(kB); }));
  Tick(3);
  EXPECT_EQ(Slot(2).State, E_BleDeviceState::Disconnect);
  EXPECT_EQ(Slot(1).State, E_BleDeviceState::Connected);
  EXPECT_TRUE(fake.IsConnected(kA));
  EXPECT_EQ(prefs.GetString("BleAddress_1"), kA) << "slot 1 is still remembered";
  EXPECT_EQ(prefs.GetString("BleAddress_2"), "");
}

}  // namespace
