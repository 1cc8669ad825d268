#include "app/device/UI_BluetoothInterface.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "engine/Log.h"
#include "platform/ble/FakeCentral.h"

using platform::ble::FakeCentral;

namespace {

class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iface.SetReceiveFun([this](const std::string& a, const std::string& b, const std::string& c) {
      reports.push_back({a, b, c});
    });
  }
  FakeCentral fake;
  UI_BluetoothInterface iface{&fake};
  Triples reports;
};

TEST_F(InterfaceTest, InitializeSuccessSetsScanModeAndPriorityThenReports) {
  iface.SendData("Initialize", "ignored", "ignored");
  EXPECT_EQ(fake.Ops(), std::vector<std::string>{"Initialize"});
  ASSERT_TRUE(fake.SucceedInitialize());
  EXPECT_TRUE(reports.empty()) << "callbacks wait for the frame boundary";
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"InitializeSucceeded", "", ""}}));
  EXPECT_EQ(fake.scanModes, std::vector<platform::ble::ScanMode>{platform::ble::ScanMode::LowLatency});
  EXPECT_EQ(fake.priorities, std::vector<platform::ble::ConnectionPriority>{platform::ble::ConnectionPriority::High});
}

TEST_F(InterfaceTest, InitializeErrorAsksForBluetoothAndPassesTheText) {
  iface.SendData("Initialize", "", "");
  fake.FailInitialize("adapter off");
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"InitializeError", "", "adapter off"}}));
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"Initialize", "RequestEnable"}));
}

TEST_F(InterfaceTest, ScanReportsBothFoundFormsAlike) {
  iface.SendData("Scan", "", "");
  EXPECT_TRUE(fake.lastScanOptions.serviceUuids.empty());
  EXPECT_TRUE(fake.lastScanOptions.clearSeenPeripherals);
  EXPECT_FALSE(fake.lastScanOptions.rssiOnly);
  EXPECT_EQ(fake.lastScanOptions.recordType, 255);
  fake.Advertise("AA", "VormekAnd_1");
  fake.AdvertiseWithData("AA", "VormekAnd_1", -60, {1, 2, 3});
  fake.Advertise("BB", "");
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"BluetoothDeviceFound", "AA", "VormekAnd_1"},
                              {"BluetoothDeviceFound", "AA", "VormekAnd_1"},
                              {"BluetoothDeviceFound", "BB", ""}}));
  iface.SendData("StopScan", "x", "y");
  EXPECT_FALSE(fake.IsScanning());
}

TEST_F(InterfaceTest, ConnectReportsEveryCharacteristicAndTheLostLink) {
  iface.SendData("Connect", "AA", "");
  fake.Discover("AA", BleTestData::service_a, "00002a00-0000-1000-8000-00805f9b34fb");
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  fake.DropLink("AA");
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"Connect", "AA", BleTestData::service_a + ",00002a00-0000-1000-8000-00805f9b34fb"},
                              {"Connect", "AA", Uuids()},
                              {"Disconnect", "AA", ""}}));
  iface.SendData("Disconnect", "AA", "");
  reports.clear();
  fake.CompleteDisconnect("AA");
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"Disconnect", "AA", ""}}));
}

TEST_F(InterfaceTest, SubscribeThenNotificationsAsFrameTexts) {
  iface.SendData("SubscribeCharacteristicWithDeviceAddress", "AA", Uuids());
  ASSERT_EQ(fake.calls.back().op, "Subscribe");
  EXPECT_EQ(fake.calls.back().service, BleTestData::service_a);
  EXPECT_EQ(fake.calls.back().characteristic, BleTestData::characteristic_a);
  fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
  fake.Notify("AA", BleTestData::characteristic_a, {0x19, 0x01, 0x80});
  fake.Notify("AA", BleTestData::characteristic_a, {});
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"SubscribeWithDeviceAddressSucceeded", "AA", BleTestData::characteristic_a},
                              {"ReceiveDataDeviceAddress", "AA", FrameText({25, 1, 128})},
                              {"ReceiveDataDeviceAddress", "AA", BleTestData::characteristic_a}}));
}

TEST_F(InterfaceTest, WriteConvertsItemsToBytes) {
  iface.SendData("WriteCharacteristic", "AA", Uuids() + ",24,23");
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].op, "Write");
  EXPECT_EQ(fake.calls[0].data, (platform::ble::Bytes{24, 23}));
  EXPECT_TRUE(fake.calls[0].withResponse);
  EXPECT_EQ(iface.address_p, "AA");
  EXPECT_EQ(iface.debugLog, "_WriteCharacteristic:" + Uuids() + ",24,23");
  // Standard integer syntax: surrounding spaces and a sign are fine.
  iface.SendData("WriteCharacteristic", "AA", Uuids() + ", 7 ,+8,-0");
  EXPECT_EQ(fake.calls.back().data, (platform::ble::Bytes{7, 8, 0}));
  EXPECT_TRUE(reports.empty());
}

TEST_F(InterfaceTest, RefusalsReportAndTouchNothing) {
  struct Case {
    std::string action, data, word;
  };
  const Case cases[] = {
      {"WriteCharacteristic", Uuids(), "DataLenthError"},
      {"WriteCharacteristic", "", "DataLenthError"},
      {"WriteCharacteristic", Uuids() + ",", "DataError"},
      {"WriteCharacteristic", Uuids() + ",256", "DataError"},
      {"WriteCharacteristic", Uuids() + ",-1", "DataError"},
      {"WriteCharacteristic", Uuids() + ",24,x", "DataError"},
      {"WriteCharacteristic", Uuids() + ",99999999999999999999999", "DataError"},
      {"ReadCharacteristic", Uuids(), "DataLenthError"},
      {"ReadCharacteristic", Uuids() + ",a,b", "DataLenthError"},
      {"SubscribeCharacteristicWithDeviceAddress", Uuids() + ",x", "DataLenthError"},
      {"SubscribeCharacteristicWithDeviceAddress", "", "DataLenthError"},
      {"UnSubscribeCharacteristic", BleTestData::service_a, "DataLenthError"},
  };
  for (const auto& c : cases) {
    reports.clear();
    iface.address_p = "previous";
    iface.SendData(c.action, "AA", c.data);
    EXPECT_EQ(reports, (Triples{{c.word, "AA", ""}})) << c.action << " " << c.data;
    EXPECT_EQ(iface.address_p, "previous") << c.data;
  }
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(InterfaceTest, UnknownAndInertWordsDoNothing) {
  iface.SendData("SubscribeCharacteristic", "AA", Uuids());
  iface.SendData("Frobnicate", "AA", "");
  iface.SendData("", "", "");
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(InterfaceTest, CompletionsAreLabelledWithTheLatestRequest) {
  iface.SendData("WriteCharacteristic", "AA", Uuids() + ",1");
  iface.SendData("WriteCharacteristic", "BB", Uuids() + ",2");
  fake.CompleteWrite(BleTestData::characteristic_a);
  fake.CompleteWrite(BleTestData::characteristic_a);
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"WriteSucceeded", "BB", BleTestData::characteristic_a},
                              {"WriteSucceeded", "", BleTestData::characteristic_a}}));
  reports.clear();
  iface.SendData("ReadCharacteristic", "CC", Uuids() + ",0");
  fake.CompleteRead(BleTestData::characteristic_a, {1, 2});
  iface.SendData("UnSubscribeCharacteristic", "DD", Uuids());
  fake.CompleteUnsubscribe(BleTestData::characteristic_a);
  fake.Poll();
  EXPECT_EQ(reports, (Triples{{"ReadData", "DD", FrameText({1, 2})},
                              {"UnSubscribeSucceeded", "", BleTestData::characteristic_a}}));
  EXPECT_EQ(iface.address_p, "");
}

TEST_F(InterfaceTest, NoReceiverDropsReports) {
  iface.SetReceiveFun({});
  iface.SendData("WriteCharacteristic", "AA", Uuids());
  iface.SendData("Initialize", "", "");
  fake.SucceedInitialize();
  fake.Poll();
  EXPECT_TRUE(reports.empty());
}

TEST(InterfaceLifetime, CallbacksOutlivingTheInterfaceDoNothing) {
  FakeCentral fake;
  int reports = 0;
  {
    UI_BluetoothInterface iface(&fake);
    iface.SetReceiveFun([&](const std::string&, const std::string&, const std::string&) { ++reports; });
    iface.SendData("Scan", "", "");
    iface.SendData("Connect", "AA", "");
    fake.Advertise("AA", "Vormek");
    fake.Discover("AA", "s", "c");
  }
  fake.Poll();
  EXPECT_EQ(reports, 0);
}

TEST(InterfaceLifetime, ChangingTheCentralSilencesTheOldOne) {
  FakeCentral a, b;
  UI_BluetoothInterface iface(&a);
  Triples reports;
  iface.SetReceiveFun([&](const std::string& w, const std::string& x, const std::string& y) { reports.push_back({w, x, y}); });
  iface.SendData("Scan", "", "");
  iface.SetCentral(&b);
  a.Advertise("AA", "Vormek");
  a.Poll();
  EXPECT_TRUE(reports.empty());
}

TEST(InterfaceWithoutCentral, SaysSoOnceAndStillRefusesBadInput) {
  engine::Log log;
  log.Capture();
  UI_BluetoothInterface iface;
  iface.SetLog(&log);
  Triples reports;
  iface.SetReceiveFun([&](const std::string& w, const std::string& x, const std::string& y) { reports.push_back({w, x, y}); });
  iface.SendData("Initialize", "", "");
  iface.SendData("Scan", "", "");
  iface.SendData("WriteCharacteristic", "AA", Uuids() + ",1");
  iface.SendData("WriteCharacteristic", "AA", Uuids());
  EXPECT_EQ(reports, (Triples{{"DataLenthError", "AA", ""}}));
  int warnings = 0;
  for (const auto& e : log.Captured())
    if (e.text.find("no central backend") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

}  // namespace

namespace {

// The answer comes from Poll, as a backend's would, so a caller that enters "Initialize" after sending is not
// overtaken by it; and it comes once per request.
TEST(InterfaceWithoutCentral, InitializeIsAnsweredWithAnErrorOnTheNextPoll) {
  UI_BluetoothInterface iface;
  Triples reports;
  iface.SetReceiveFun([&](const std::string& w, const std::string& x, const std::string& y) { reports.push_back({w, x, y}); });
  iface.SendData("Initialize", "", "");
  EXPECT_TRUE(reports.empty());
  iface.Poll();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][0], "InitializeError");
  EXPECT_NE(reports[0][2].find("no Bluetooth backend is available"), std::string::npos);
  iface.Poll();
  EXPECT_EQ(reports.size(), 1u);
}

TEST(InterfaceLifetime, SwappingTheCentralAnswersAPendingInitializeOnce) {
  FakeCentral a, b;
  UI_BluetoothInterface iface(&a);
  Triples reports;
  iface.SetReceiveFun([&](const std::string& w, const std::string& x, const std::string& y) { reports.push_back({w, x, y}); });
  iface.SendData("Initialize", "", "");
  iface.SetCentral(&b);
  iface.SetCentral(&b);  // the same backend again changes nothing
  a.SucceedInitialize();
  a.Poll();
  iface.Poll();
  EXPECT_EQ(reports, (Triples{{"InitializeError", "", "the Bluetooth backend changed while it was starting"}}));
  // A settled initialisation owes nothing when the backend changes later.
  iface.SendData("Initialize", "", "");
  b.SucceedInitialize();
  iface.Poll();
  iface.SetCentral(&a);
  iface.Poll();
  EXPECT_EQ(reports.back(), (Triple{"InitializeSucceeded", "", ""}));
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
