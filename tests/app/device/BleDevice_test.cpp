// Device slots driven through the whole stack: fake central, command interface, scanner and queue, pump.
#include "app/device/BleDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceTestSupport.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleSendData.h"
#include "app/device/UI_BluetoothInterface.h"
#include "engine/GameObject.h"
#include "platform/ble/FakeCentral.h"

using platform::ble::FakeCentral;
using KeyValues = std::vector<std::pair<std::string, std::string>>;

namespace {

class SlotTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ctl.SetLog(&log);
    scene->AddFrameHook([this] { fake.Poll(); });
    scene->CreateObject("pump").AddComponent<BleSendData>(&scan);
    ctl.decice_1.SetCallBackFun([this](const std::string& k, const std::string& v) { heard1.emplace_back(k, v); });
    ctl.decice_2.SetCallBackFun([this](const std::string& k, const std::string& v) { heard2.emplace_back(k, v); });
  }
  // Connects slot to the device at address and completes discovery and subscription.
  void ConnectFully(BleDevice& slot, const std::string& address) {
    slot.Connect(DeviceFound{"Vormek_" + address, address});
    Run(0.1);
    fake.Discover(address, BleTestData::service_a, BleTestData::characteristic_a);
    Run(0.1);
    fake.CompleteSubscribe(address, BleTestData::characteristic_a);
    Run(0.02);
    ASSERT_EQ(slot.State, "Connected");
  }

  FakeCentral fake;
  UI_BluetoothInterface iface{&fake};
  BleScan scan{&iface};
  BleDeviceControll ctl{scan, iface};
  KeyValues heard1, heard2;
};

TEST_F(SlotTest, CreatedWithPlaceholderAndNames) {
  EXPECT_EQ(ctl.decice_1.State, "Start");
  EXPECT_EQ(ctl.decice_1.device->address, "abc");
  EXPECT_EQ(ctl.decice_1.device->name, "");
  EXPECT_EQ(ctl.decice_1.DeviceName, "Device_1");
  EXPECT_EQ(ctl.decice_2.DeviceName, "Device_2");
  EXPECT_EQ(&ctl.scan, &scan);
  EXPECT_EQ(ctl.data_mode_1.d_GameData.device, &ctl.decice_1);
  EXPECT_EQ(ctl.data_mode_2.d_GameData.device, &ctl.decice_2);
}

TEST_F(SlotTest, ConnectDiscoverSubscribeNotifyDisconnect) {
  std::vector<std::string> states;
  auto note = [&] {
    if (states.empty() || states.back() != ctl.decice_1.State) states.push_back(ctl.decice_1.State);
  };
  note();
  ctl.decice_1.Connect(DeviceFound{"VormekAnd_1", "AA"});
  note();
  EXPECT_TRUE(heard1.empty()) << "Connect does not report";
  Run(0.05);
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"StopScan", "Connect"}));
  fake.Discover("AA", BleTestData::service_a, "00002a05-0000-1000-8000-00805f9b34fb");
  Run(0.05);
  note();
  EXPECT_EQ(ctl.decice_1.State, "Connectting");
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.05);
  note();
  EXPECT_EQ(ctl.decice_1.debugLog, BleTestData::service_a + ",00002a05-0000-1000-8000-00805f9b34fb" + Uuids() + Uuids());
  ASSERT_EQ(fake.calls.back().op, "Subscribe") << "exactly one subscribe, for the device characteristic";
  const auto ops = fake.Ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "Subscribe"), 1);
  fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
  Run(0.02);
  note();
  fake.Notify("AA", BleTestData::characteristic_a, {23, 29, 0});
  fake.Notify("AA", BleTestData::characteristic_a, {25, 7, 128});
  Run(0.02);
  EXPECT_EQ(ctl.decice_1.dataMode.gameMode, "Stepper");
  EXPECT_EQ(ctl.decice_1.dataMode.gameData, 7);
  EXPECT_EQ(ctl.data_mode_1.d_GameData.gameData, 7);
  EXPECT_EQ(ctl.decice_1.debugLog, "ReceiveDataDeviceAddress," + FrameText({25, 7, 128}));
  fake.DropLink("AA");
  Run(0.02);
  note();
  EXPECT_EQ(states, (std::vector<std::string>{"Start", "Connectting", "Subscribe", "Connected", "Disconnect"}));
  EXPECT_EQ(heard1, (KeyValues{{"Subscribe", "AA"},
                               {"Connected", "AA"},
                               {"ReceiveDataDeviceAddress", FrameText({23, 29, 0})},
                               {"ReceiveDataDeviceAddress", FrameText({25, 7, 128})},
                               {"Disconnect", "AA"}}));
  EXPECT_EQ(ctl.decice_1.dataMode.gameMode, "");
  EXPECT_EQ(ctl.decice_1.dataMode.gameData, 0);
  EXPECT_EQ(ctl.data_mode_1.d_GameMode.gameMode, "Stepper") << "the items keep their values";
  EXPECT_EQ(ctl.decice_1.debugLog, "Disconnect,");
  EXPECT_EQ(ctl.decice_1.device->address, "AA") << "the slot keeps its device after a disconnection";
  EXPECT_TRUE(heard2.empty());
}

TEST_F(SlotTest, UpperCaseCharacteristicDoesNotMatch) {
  ctl.decice_1.Connect(DeviceFound{"Vormek", "AA"});
  Run(0.05);
  fake.Discover("AA", "0000FFF0-0000-1000-8000-00805F9B34FB", "0000FFF1-0000-1000-8000-00805F9B34FB");
  Run(0.1);
  EXPECT_EQ(ctl.decice_1.State, "Connectting");
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"StopScan", "Connect"}));
}

TEST_F(SlotTest, TwoSlotsTwoDevicesRoutedByAddress) {
  ConnectFully(ctl.decice_1, "AA");
  ConnectFully(ctl.decice_2, "BB");
  fake.Notify("AA", BleTestData::characteristic_a, {25, 1, 128});
  fake.Notify("BB", BleTestData::characteristic_a, {25, 0, 128});
  fake.Notify("BB", BleTestData::characteristic_a, {23, 28, 0});
  Run(0.02);
  EXPECT_EQ(ctl.decice_1.dataMode.gameData, 1);
  EXPECT_EQ(ctl.decice_2.dataMode.gameData, 0);
  EXPECT_EQ(ctl.decice_1.dataMode.gameMode, "");
  EXPECT_EQ(ctl.decice_2.dataMode.gameMode, "HandGrip");
  EXPECT_EQ(ctl.data_mode_2.d_GameMode.gameMode, "HandGrip");
  fake.DropLink("BB");
  Run(0.02);
  EXPECT_EQ(ctl.decice_2.State, "Disconnect");
  EXPECT_EQ(ctl.decice_1.State, "Connected");
  EXPECT_EQ(ctl.decice_1.dataMode.gameData, 1) << "only the disconnected slot is cleared";
}

TEST_F(SlotTest, ReportsForAddressesNobodyOwnsChangeNothing) {
  const std::string before1 = ctl.decice_1.debugLog;
  for (const auto& w : {"Connect", "Disconnect", "SubscribeWithDeviceAddressSucceeded", "ReceiveDataDeviceAddress"}) {
    ctl._ReceiveData(w, "11:22:33:44:55:66", Uuids());
    ctl._ReceiveData(w, "", FrameText({25, 1, 128}));
  }
  EXPECT_EQ(ctl.decice_1.State, "Start");
  EXPECT_EQ(ctl.decice_2.State, "Start");
  EXPECT_EQ(ctl.decice_1.debugLog, before1);
  EXPECT_TRUE(heard1.empty());
  EXPECT_TRUE(heard2.empty());
  ConnectFully(ctl.decice_1, "AA");
  heard1.clear();
  ctl._ReceiveData("ReceiveDataDeviceAddress", "ZZ", FrameText({25, 9, 128}));
  ctl._ReceiveData("Disconnect", "ZZ", "");
  EXPECT_EQ(ctl.decice_1.State, "Connected");
  EXPECT_EQ(ctl.decice_1.dataMode.gameData, 0);
  EXPECT_TRUE(heard1.empty());
}

TEST_F(SlotTest, SubscribeSuccessForSlot2LeavesSlot1Alone) {
  ctl.decice_1.Connect(DeviceFound{"a", "AA"});
  ctl.decice_2.Connect(DeviceFound{"b", "BB"});
  ctl._ReceiveData("SubscribeWithDeviceAddressSucceeded", "BB", BleTestData::characteristic_a);
  EXPECT_EQ(ctl.decice_2.State, "Connected");
  EXPECT_EQ(ctl.decice_1.State, "Connectting");
  EXPECT_EQ(heard2, (KeyValues{{"Connected", "BB"}}));
}

TEST_F(SlotTest, RequestAndWriteLayouts) {
  ConnectFully(ctl.decice_1, "AA");
  fake.ClearCalls();
  ctl.decice_1.CallBackData("GameMode");
  ctl.decice_1.SetData("JumpCtr", "0,90,5,30,0,0,0");
  ctl.decice_1.SetData("NoSuchKind", "1,2");
  ctl.decice_1.SendData("42,0,0,0,0,0,0,0,0");
  ctl.data_mode_1.d_SpeedCtrParam.SendData("80", "30", "80");
  EXPECT_EQ(scan.send_datas.size(), 4u);
  EXPECT_EQ(scan.send_datas[1], (BleScan::Entry{"WriteCharacteristic", "AA", Uuids() + ",40,0,90,5,30,0,0,0"}));
  Run(0.5);
  ASSERT_EQ(fake.calls.size(), 4u);
  using B = platform::ble::Bytes;
  EXPECT_EQ(fake.calls[0].data, (B{24, 23}));
  EXPECT_EQ(fake.calls[1].data, (B{40, 0, 90, 5, 30, 0, 0, 0}));
  EXPECT_EQ(fake.calls[2].data, (B{42, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fake.calls[3].data, (B{35, 80, 40, 30, 80, 0, 70, 0}));
  for (const auto& c : fake.calls) {
    EXPECT_EQ(c.address, "AA");
    EXPECT_EQ(c.service, BleTestData::service_a);
    EXPECT_EQ(c.characteristic, BleTestData::characteristic_a);
  }
}

TEST_F(SlotTest, RequestForAnUnknownKindIsRefusedVisibly) {
  ConnectFully(ctl.decice_1, "AA");
  fake.ClearCalls();
  ctl.decice_1.CallBackData("Nothing");
  EXPECT_EQ(scan.send_datas.back()[2], Uuids() + ",");
  Run(0.1);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(log.Contains("refused a command for AA: DataError"));
  EXPECT_EQ(ctl.decice_1.State, "Connected");
}

TEST_F(SlotTest, ScanThroughASlotReportsFoundDevicesAsAddressCommaName) {
  ctl.decice_1.Scan();
  Run(0.02);
  fake.SucceedInitialize();
  Run(0.02);
  EXPECT_EQ(scan.State, "Scan");
  fake.Advertise("AA", "VormekAnd_12");
  fake.Advertise("CC", "Other");
  Run(0.02);
  EXPECT_EQ(heard1, (KeyValues{{"Initialize", ""}, {"Scan", ""}, {"BluetoothDeviceFound", "AA,VormekAnd_12"}}));
  ctl.decice_2.Scan();  // slot 2 takes the scanner's listener
  fake.Advertise("BB", "VormekAnd_2");
  Run(0.02);
  EXPECT_EQ(heard1.size(), 3u);
  EXPECT_EQ(heard2, (KeyValues{{"Scan", ""}, {"BluetoothDeviceFound", "BB,VormekAnd_2"}}));
  ctl.decice_2.StopScan();
  EXPECT_EQ(heard2.back(), (std::pair<std::string, std::string>{"StopScan", ""}));
  EXPECT_FALSE(fake.IsScanning());
}

TEST_F(SlotTest, ConnectSharesTheRecordItIsGiven) {
  auto record = std::make_shared<DeviceFound>(DeviceFound{"VormekAnd_1", "AA"});
  ctl.decice_1.Connect(record);
  EXPECT_EQ(ctl.decice_1.device, record);
  std::weak_ptr<DeviceFound> watch = record;
  record.reset();  // the button that made it is gone
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(ctl.decice_1.Address(), "AA");
  ctl.decice_1.Connect(std::shared_ptr<DeviceFound>());
  EXPECT_EQ(ctl.decice_1.Address(), "AA") << "a missing record is refused";
}

TEST_F(SlotTest, ListenerOfADestroyedScreenIsDropped) {
  engine::GameObject& screen = scene->CreateObject("screen");
  int calls = 0;
  ctl.decice_1.SetCallBackFun(screen, [&](const std::string&, const std::string&) { ++calls; });
  ctl.decice_1.Connect(DeviceFound{"a", "AA"});
  ctl._ReceiveData("SubscribeWithDeviceAddressSucceeded", "AA", "");
  screen.Destroy();
  Run(0.01);
  ctl._ReceiveData("Disconnect", "AA", "");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ctl.decice_1.State, "Disconnect");
}

// Reads the decoded reading in its own Update, as games do.
class ReadingProbe : public engine::Component {
 public:
  BleDevice* slot = nullptr;
  std::vector<int32_t> seen;
  void Update() override { seen.push_back(slot->dataMode.gameData); }
};

TEST_F(SlotTest, ANotificationDeliveredBeforeAFrameIsDecodedInThatFrame) {
  ConnectFully(ctl.decice_1, "AA");
  auto& probe = scene->CreateObject("probe").AddComponent<ReadingProbe>();
  probe.slot = &ctl.decice_1;
  scene->Tick(0.01);
  fake.Notify("AA", BleTestData::characteristic_a, {25, 44, 128});
  scene->Tick(0.01);
  fake.Notify("AA", BleTestData::characteristic_a, {25, 45, 128});
  scene->Tick(0.01);
  EXPECT_EQ(probe.seen, (std::vector<int32_t>{0, 44, 45}));
}

}  // namespace

namespace {

// Connect may be called in any state: it always queues a connect and restarts the handshake, so the next report
// of the characteristic subscribes again.
TEST_F(SlotTest, ConnectOnASlotAlreadySubscribingOrConnectedStartsOver) {
  for (const bool finish : {false, true}) {
    BleDevice& slot = ctl.decice_1;
    slot.Connect(DeviceFound{"VormekAnd_12", "AA"});
    Run(0.1);
    fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
    Run(0.1);
    ASSERT_EQ(slot.State, "Subscribe");
    if (finish) {
      fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
      Run(0.05);
      ASSERT_EQ(slot.State, "Connected");
    }
    fake.ClearCalls();
    heard1.clear();
    slot.Connect(DeviceFound{"VormekAnd_12", "AA"});
    EXPECT_EQ(slot.State, "Connectting") << finish;
    EXPECT_TRUE(heard1.empty()) << "Connect itself reports nothing";
    // The central reports the characteristic of the connected device again by itself, and a subscription that is
    // already active reports subscribed at once.
    Run(0.2);
    EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"StopScan", "Connect", "Subscribe"})) << finish;
    if (finish) {
      EXPECT_EQ(heard1, (KeyValues{{"Subscribe", "AA"}, {"Connected", "AA"}}));
    } else {
      EXPECT_EQ(slot.State, "Subscribe");
      EXPECT_EQ(heard1, (KeyValues{{"Subscribe", "AA"}}));
      fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
      Run(0.05);
    }
    EXPECT_EQ(slot.State, "Connected") << finish;
    fake.DropLink("AA");
    Run(0.02);
  }
}

// The listener hears a notification before it is decoded, and the dispatcher (data items) sees it after the
// decoder, so a listener reading the decoded state sees the previous frame and an item listener the new one.
TEST_F(SlotTest, ListenerThenDecoderThenDispatcher) {
  ConnectFully(ctl.decice_1, "AA");
  std::vector<std::string> order;
  ctl.decice_1.SetCallBackFun([&](const std::string& k, const std::string&) {
    if (k == "ReceiveDataDeviceAddress") order.push_back("listener sees gameData " + std::to_string(ctl.decice_1.dataMode.gameData));
  });
  ctl.data_mode_1.d_GameData.SetReceiveFun([&](int32_t v) {
    order.push_back("item " + std::to_string(v) + " after decoder " + std::to_string(ctl.decice_1.dataMode.gameData));
  });
  fake.Notify("AA", BleTestData::characteristic_a, {25, 7, 128});
  Run(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"listener sees gameData 0", "item 7 after decoder 7"}));
}

TEST_F(SlotTest, ADisconnectionClearsThatSlotOnly) {
  ConnectFully(ctl.decice_1, "AA");
  ConnectFully(ctl.decice_2, "BB");
  fake.Notify("AA", BleTestData::characteristic_a, {23, 29, 0});
  fake.Notify("BB", BleTestData::characteristic_a, {23, 28, 0});
  fake.Notify("AA", BleTestData::characteristic_a, {25, 5, 128});
  fake.Notify("BB", BleTestData::characteristic_a, {25, 1, 128});
  Run(0.02);
  ASSERT_EQ(ctl.decice_1.dataMode.gameMode, "Stepper");
  ASSERT_EQ(ctl.decice_2.dataMode.gameMode, "HandGrip");
  for (const bool first : {true, false}) {
    BleDevice& gone = first ? ctl.decice_1 : ctl.decice_2;
    BleDevice& kept = first ? ctl.decice_2 : ctl.decice_1;
    const std::string keptMode = kept.dataMode.gameMode;
    const int32_t keptData = kept.dataMode.gameData;
    fake.DropLink(gone.device->address);
    Run(0.02);
    EXPECT_EQ(gone.State, "Disconnect");
    EXPECT_EQ(gone.dataMode.gameMode, "");
    EXPECT_EQ(gone.dataMode.gameData, 0);
    if (first) {
      EXPECT_EQ(kept.State, "Connected");
      EXPECT_EQ(kept.dataMode.gameMode, keptMode);
      EXPECT_EQ(kept.dataMode.gameData, keptData);
    }
  }
  EXPECT_EQ(heard1.back(), (std::pair<std::string, std::string>{"Disconnect", "AA"}));
  EXPECT_EQ(heard2.back(), (std::pair<std::string, std::string>{"Disconnect", "BB"}));
}

}  // namespace

namespace {

// A device that connects but never finishes discovering its services: the slot gives it up after the time-out,
// says so once (the central's answer to its disconnect changes nothing), and a later Connect works.
TEST_F(SlotTest, AConnectionThatNeverFinishesIsGivenUpAfterTheTimeOutAndALaterConnectWorks) {
  BleDevice& slot = ctl.decice_1;
  slot.connectTimeout = 20;
  scene->AddFrameHook([this, &slot] { slot.CheckConnectTimeout(scene->time().time); });
  slot.Connect(DeviceFound{"Vormek_1", "AA"});
  Run(19.5);
  EXPECT_EQ(slot.State, "Connectting") << "no time-out before its time";
  EXPECT_FALSE(slot.connectTimedOut);
  Run(1);
  EXPECT_EQ(slot.State, "Disconnect");
  EXPECT_TRUE(slot.connectTimedOut);
  const auto ops = fake.Ops();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "Disconnect"), 1);
  EXPECT_EQ(std::count(heard1.begin(), heard1.end(), std::pair<std::string, std::string>{"Disconnect", "AA"}), 1);
  ASSERT_TRUE(fake.CompleteDisconnect("AA"));
  Run(0.05);
  EXPECT_EQ(slot.State, "Disconnect");
  EXPECT_EQ(std::count(heard1.begin(), heard1.end(), std::pair<std::string, std::string>{"Disconnect", "AA"}), 1);
  slot.Connect(DeviceFound{"Vormek_1", "AA"});
  EXPECT_FALSE(slot.connectTimedOut);
  Run(0.1);
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  ASSERT_TRUE(fake.CompleteSubscribe("AA", BleTestData::characteristic_a));
  Run(0.05);
  EXPECT_EQ(slot.State, "Connected");
  Run(30);
  EXPECT_EQ(slot.State, "Connected") << "a connected slot is never timed out";
}

TEST_F(SlotTest, ASubscriptionThatIsNeverAnsweredTimesOutToo) {
  BleDevice& slot = ctl.decice_1;
  slot.connectTimeout = 5;
  scene->AddFrameHook([this, &slot] { slot.CheckConnectTimeout(scene->time().time); });
  slot.Connect(DeviceFound{"Vormek_1", "AA"});
  Run(0.1);
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  ASSERT_EQ(slot.State, "Subscribe");
  Run(5);
  EXPECT_EQ(slot.State, "Disconnect");
  EXPECT_TRUE(slot.connectTimedOut);
}

}  // namespace
