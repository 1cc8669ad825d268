#include "app/device/BleAutoConnect.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleSendData.h"
#include "app/device/UI_BluetoothInterface.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "platform/ble/FakeCentral.h"

using platform::ble::FakeCentral;

namespace {

const engine::Color kGrey{0.7f, 0.7f, 0.7f, 1};
const engine::Color kBlue{0.7f, 0.9f, 1, 1};

class AutoConnectTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    UI_BluetoothInterface::GetInstance().SetCentral(&fake);
    ctl = &BleDeviceControll::GetInstance();
    scene->AddFrameHook([this] { fake.Poll(); });
    scene->CreateObject("pump").AddComponent<BleSendData>();
  }
  BleAutoConnect& MakeButton() {
    engine::GameObject& o = scene->CreateObject("BtnBle");
    o.AddComponent<engine::Button>();
    return o.AddComponent<BleAutoConnect>();
  }
  void Store(const std::string& name, const std::string& address) {
    prefs->SetString("BleName_1", name);
    prefs->SetString("BleAddress_1", address);
  }
  int Count(const std::string& op) const {
    int n = 0;
    for (const auto& c : fake.calls) n += c.op == op;
    return n;
  }
  // Takes the stored device through scan, connect and subscribe.
  void FindAndSubscribe(const std::string& address) {
    Run(0.05);
    fake.SucceedInitialize();
    Run(0.05);
    fake.Advertise(address, "VormekAnd_12");
    Run(0.1);
    fake.Discover(address, BleTestData::service_a, BleTestData::characteristic_a);
    Run(0.1);
    fake.CompleteSubscribe(address, BleTestData::characteristic_a);
    Run(0.05);
  }

  FakeCentral fake;
  BleDeviceControll* ctl = nullptr;
};

TEST_F(AutoConnectTest, ReconnectsTheStoredDeviceAndColoursTheButton) {
  Store("VormekAnd_12", "AA");
  BleAutoConnect& button = MakeButton();
  EXPECT_TRUE(log.Contains("device.Scan();"));
  EXPECT_EQ(fake.Ops(), std::vector<std::string>{"Initialize"});
  const engine::Color highlighted = button.ble_button->colors.highlighted;
  Run(0.05);
  fake.SucceedInitialize();
  Run(0.1);
  EXPECT_EQ(button.ble_button->colors.normal, kGrey);
  fake.Advertise("BB", "VormekAnd_12");  // same name, other address: not ours
  fake.Advertise("AA", "VormekAnd_99");  // our address, other name
  Run(0.1);
  EXPECT_EQ(Count("Connect"), 0);
  fake.Advertise("AA", "VormekAnd_12");
  Run(0.1);
  EXPECT_EQ(Count("Connect"), 1);
  EXPECT_EQ(ctl->decice_1.device, button.device_f);
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
  Run(0.2);
  EXPECT_EQ(ctl->decice_1.State, "Connected");
  EXPECT_EQ(button.ble_button->colors.normal, kGrey) << "connected but no mode yet";
  int modeRequests = 0;
  for (const auto& e : ctl->scan.send_datas) modeRequests += e[2] == Uuids() + ",24,23";
  EXPECT_LE(modeRequests, 1) << "a request asked every frame waits only once";
  EXPECT_GE(Count("Write"), 2);
  fake.Notify("AA", BleTestData::characteristic_a, {23, 29, 0});
  const int stopsBefore = Count("StopScan");
  Run(1.0);
  EXPECT_EQ(button.ble_button->colors.normal, kBlue);
  EXPECT_EQ(button.ble_button->colors.highlighted, highlighted);
  EXPECT_EQ(Count("StopScan"), stopsBefore + 1) << "the button stops its own scan once, not every frame";
  EXPECT_EQ(ctl->scan.State, "StopScan");
}

TEST_F(AutoConnectTest, NoScanWithoutBothStoredValues) {
  struct Case {
    std::string name, address;
  };
  for (const auto& c : {Case{"VormekAnd_12", ""}, Case{"", "AA"}, Case{"", "abc"}}) {
    Store(c.name, c.address);
    fake.ClearCalls();
    MakeButton();
    EXPECT_TRUE(fake.calls.empty()) << c.name << "/" << c.address;
  }
}

TEST_F(AutoConnectTest, AlreadyConnectedSlotTakesTheListenerButDoesNotScan) {
  Store("VormekAnd_12", "AA");
  ctl->decice_1.Connect(DeviceFound{"VormekAnd_12", "AA"});
  ctl->_ReceiveData("SubscribeWithDeviceAddressSucceeded", "AA", BleTestData::characteristic_a);
  int earlier = 0;
  ctl->decice_1.SetCallBackFun([&](const std::string&, const std::string&) { ++earlier; });
  MakeButton();
  EXPECT_EQ(Count("Initialize"), 0);
  ctl->_ReceiveData("Disconnect", "AA", "");
  EXPECT_EQ(earlier, 0) << "the button is the slot's listener now";
}

TEST_F(AutoConnectTest, DoesNotStopAScanThatSlot2sListStarted) {
  Store("VormekAnd_12", "AA");
  MakeButton();
  FindAndSubscribe("AA");
  ASSERT_EQ(ctl->decice_1.State, "Connected");
  // The user opens slot 2's list before slot 1's mode has arrived.
  ctl->decice_2.Scan();
  Run(0.1);
  ASSERT_EQ(ctl->scan.State, "Scan");
  fake.Notify("AA", BleTestData::characteristic_a, {23, 29, 0});
  const int stops = Count("StopScan");
  Run(2.0);
  EXPECT_EQ(Count("StopScan"), stops);
  EXPECT_EQ(ctl->scan.State, "Scan");
  EXPECT_TRUE(fake.IsScanning());
}

TEST_F(AutoConnectTest, ANewButtonReconnectsAfterTheLinkDropped) {
  Store("VormekAnd_12", "AA");
  engine::GameObject* screen = &MakeButton().gameObject();
  FindAndSubscribe("AA");
  fake.Notify("AA", BleTestData::characteristic_a, {23, 29, 0});
  Run(0.2);
  fake.DropLink("AA");
  Run(0.05);
  EXPECT_EQ(ctl->decice_1.State, "Disconnect");
  EXPECT_EQ(ctl->decice_1.dataMode.gameMode, "");
  screen->Destroy();  // the menu goes; a new one comes with its own button
  Run(0.05);
  BleAutoConnect& again = MakeButton();
  EXPECT_TRUE(again.OwnsScan());
  Run(0.1);
  fake.Advertise("AA", "VormekAnd_12");
  Run(0.1);
  EXPECT_EQ(ctl->decice_1.State, "Connectting");
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
  Run(0.05);
  EXPECT_EQ(ctl->decice_1.State, "Connected");
}

}  // namespace

namespace {

TEST_F(AutoConnectTest, EveryAdvertOfTheStoredDeviceIssuesAnotherConnect) {
  Store("VormekAnd_12", "AA");
  MakeButton();
  Run(0.05);
  fake.SucceedInitialize();
  Run(0.05);
  // Three adverts before the first connect leaves the queue (which stops the scan).
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(fake.Advertise("AA", "VormekAnd_12"));
  Run(0.3);
  EXPECT_EQ(Count("Connect"), 3);
  // The queue stops the scan before each of them.
  std::vector<std::string> ops;
  for (const auto& op : fake.Ops())
    if (op == "Connect" || op == "StopScan") ops.push_back(op);
  EXPECT_EQ(ops, (std::vector<std::string>{"StopScan", "Connect", "StopScan", "Connect", "StopScan", "Connect"}));
}

// For its first 0.1 s the button leaves its colour alone and asks nothing, even with slot 1 connected.
TEST_F(AutoConnectTest, HoldsOffForTheFirstTenthOfASecond) {
  ctl->decice_1.Connect(DeviceFound{"VormekAnd_12", "AA"});
  ctl->_ReceiveData("SubscribeWithDeviceAddressSucceeded", "AA", BleTestData::characteristic_a);
  ctl->scan.send_datas.clear();
  BleAutoConnect& button = MakeButton();
  const engine::Color start = button.ble_button->colors.normal;
  ASSERT_NE(start, kGrey);
  for (int i = 0; i < 10; ++i) scene->Tick(0.01);  // 0.1 s: still holding off
  EXPECT_EQ(button.ble_button->colors.normal, start);
  for (const auto& e : ctl->scan.send_datas) EXPECT_NE(e[2], Uuids() + ",24,23") << "no mode request yet";
  scene->Tick(0.01);
  bool requested = false;
  for (const auto& e : ctl->scan.send_datas) requested |= e[2] == Uuids() + ",24,23";
  EXPECT_TRUE(requested) << "after 0.1 s a connected slot without a mode is asked for it";
  ctl->_ReceiveData("Disconnect", "AA", "");
  scene->Tick(0.01);
  EXPECT_EQ(button.ble_button->colors.normal, kGrey);
}

}  // namespace
