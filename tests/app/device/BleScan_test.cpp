#include "app/device/BleScan.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "app/device/BleSendData.h"

namespace {

class BleScanTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    scan.SetLog(&log);
  }
  void Listen() {
    scan.Scan([this](const std::string& a, const std::string& b, const std::string& c) { heard.push_back({a, b, c}); });
  }
  RecordingLink link;
  BleScan scan{&link};
  Triples heard;
};

TEST_F(BleScanTest, FirstScanInitialisesThenScans) {
  Listen();
  EXPECT_EQ(link.sent, (Triples{{"Initialize", "", ""}}));
  EXPECT_EQ(heard, (Triples{{"Initialize", "", ""}}));
  EXPECT_EQ(scan.State, "Initialize");
  scan.ReceiveData("InitializeSucceeded", "", "");
  EXPECT_EQ(link.sent.back(), (Triple{"Scan", "", ""}));
  EXPECT_EQ(heard.back(), (Triple{"Scan", "", ""}));
  EXPECT_EQ(scan.State, "Scan");
}

TEST_F(BleScanTest, ScanStateTable) {
  struct Step {
    std::string event;  // "Scan", "StopScan" or a reported word
    std::string state;
    Triples sent;
  };
  const Step steps[] = {
      {"Scan", "Initialize", {{"Initialize", "", ""}}},
      {"Scan", "Initialize", {}},
      {"StopScan", "StopScan", {{"StopScan", "", ""}}},
      {"InitializeSucceeded", "Scan", {{"Scan", "", ""}}},  // a stop while initialising does not prevent the scan
      {"Scan", "Scan", {{"StopScan", "", ""}, {"Scan", "", ""}}},
      {"StopScan", "StopScan", {{"StopScan", "", ""}}},
      {"Scan", "Scan", {{"StopScan", "", ""}, {"Scan", "", ""}}},
      {"InitializeError", "InitializeError", {}},
      {"Scan", "Initialize", {{"Initialize", "", ""}}},
      {"WriteSucceeded", "Initialize", {}},
      {"InitializeError", "InitializeError", {}},
      // The adapter came on and the link started again by itself: the scan that failed starts...
      {"InitializeSucceeded", "Scan", {{"Scan", "", ""}}},
      {"StopScan", "StopScan", {{"StopScan", "", ""}}},
      // ...but once stopped, an unasked start leaves it stopped.
      {"InitializeSucceeded", "StopScan", {}},
  };
  for (const auto& s : steps) {
    link.sent.clear();
    if (s.event == "Scan")
      Listen();
    else if (s.event == "StopScan")
      scan.StopScan();
    else
      scan.ReceiveData(s.event, "", "");
    EXPECT_EQ(scan.State, s.state) << s.event;
    EXPECT_EQ(link.sent, s.sent) << s.event;
  }
}

TEST_F(BleScanTest, ScanDuringInitialisationReplacesTheListener) {
  Listen();
  Triples second;
  scan.Scan([&](const std::string& a, const std::string& b, const std::string& c) { second.push_back({a, b, c}); });
  EXPECT_EQ(second, (Triples{{"Initialize", "", ""}}));
  scan.ReceiveData("InitializeError", "", "no adapter");
  EXPECT_EQ(second.back(), (Triple{"InitializeError", "", "no adapter"}));
  EXPECT_EQ(heard.size(), 1u) << "the first listener hears nothing more";
}

TEST_F(BleScanTest, OnlyTheMakersDevicesAreReported) {
  Listen();
  for (const char* name : {"VormekAnd_12", "xVormeky", "vormekAnd", "VORMEK", "Other", "", "Vorme k"})
    scan.ReceiveData("BluetoothDeviceFound", std::string("AA-") + name, name);
  EXPECT_EQ(heard, (Triples{{"Initialize", "", ""},
                            {"BluetoothDeviceFound", "AA-VormekAnd_12", "VormekAnd_12"},
                            {"BluetoothDeviceFound", "AA-xVormeky", "xVormeky"}}));
  EXPECT_EQ(scan.debugLog, "xVormeky");
}

TEST_F(BleScanTest, QueueCapDropsNewCommandsAndLogsOncePerBurst) {
  for (int i = 0; i < 500; ++i) scan.AddSendData("WriteCharacteristic", "AA", Uuids() + ",35," + std::to_string(i));
  EXPECT_EQ(scan.send_datas.size(), 500u);
  log.ClearCaptured();
  for (int i = 0; i < 7; ++i) scan.AddSendData("Disconnect", "AA", "");
  EXPECT_EQ(scan.send_datas.size(), 500u);
  EXPECT_EQ(scan.send_datas.back()[2], Uuids() + ",35,499");
  EXPECT_EQ(scan.DroppedCount(), 7u);
  ASSERT_EQ(log.Captured().size(), 1u) << "one line when the burst starts";
  scan.SendData();
  scan.AddSendData("Disconnect", "AA", "");
  EXPECT_EQ(scan.send_datas.back()[0], "Disconnect");
  EXPECT_TRUE(log.Contains("7 commands were dropped"));
  EXPECT_EQ(log.Captured().size(), 2u);
  scan.AddSendData("Disconnect", "AA", "");  // full again: a new burst
  EXPECT_EQ(log.Captured().size(), 3u);
}

TEST_F(BleScanTest, DropsAreCountedWhenTheQueueDrainsEvenWithoutNewCommands) {
  for (int i = 0; i < 501; ++i) scan.AddSendData("Connect", "AA", "");
  for (int i = 0; i < 500; ++i) scan.SendData();
  EXPECT_TRUE(log.Contains("1 commands were dropped"));
}

TEST_F(BleScanTest, AnIdenticalRequestStillWaitingIsNotQueuedAgain) {
  const std::string mode = Uuids() + ",24,23";
  for (int i = 0; i < 100; ++i) scan.AddSendData("WriteCharacteristic", "AA", mode);
  scan.AddSendData("WriteCharacteristic", "BB", mode);               // another device
  scan.AddSendData("WriteCharacteristic", "AA", Uuids() + ",24,39");  // another kind
  scan.AddSendData("WriteCharacteristic", "AA", Uuids() + ",42,0,0,0,0,0,0,0,0");
  scan.AddSendData("WriteCharacteristic", "AA", Uuids() + ",42,0,0,0,0,0,0,0,0");  // writes keep their order
  scan.AddSendData("Disconnect", "AA", "");
  scan.AddSendData("Disconnect", "AA", "");
  ASSERT_EQ(scan.send_datas.size(), 7u);
  EXPECT_EQ(scan.send_datas[0], (BleScan::Entry{"WriteCharacteristic", "AA", mode}));
  EXPECT_EQ(scan.send_datas[1][1], "BB");
  scan.SendData();
  scan.AddSendData("WriteCharacteristic", "AA", mode);  // the first one has left: ask again
  EXPECT_EQ(scan.send_datas.size(), 7u);
  EXPECT_EQ(scan.send_datas.back()[2], mode);
}

TEST_F(BleScanTest, ConnectLeavesAfterAStopScan) {
  scan.AddSendData("Connect", "AA", "");
  scan.AddSendData("WriteCharacteristic", "AA", Uuids() + ",24,23");
  scan.State = "Scan";
  scan.SendData();
  EXPECT_EQ(link.sent, (Triples{{"StopScan", "AA", ""}, {"Connect", "AA", ""}}));
  EXPECT_EQ(scan.State, "Scan") << "the queue's stop does not change the scanner state";
  scan.SendData();
  EXPECT_EQ(link.sent.back(), (Triple{"WriteCharacteristic", "AA", Uuids() + ",24,23"}));
  scan.SendData();
  EXPECT_EQ(link.sent.size(), 3u);
}

TEST_F(BleScanTest, PumpSendsOneCommandPerIntervalOnTheSimulatedClock) {
  auto& pump = scene->CreateObject("pump").AddComponent<BleSendData>(&scan);
  EXPECT_EQ(pump.scan, &scan);
  for (int i = 0; i < 10; ++i) scan.AddSendData("Disconnect", "AA", std::to_string(i));
  std::vector<int> sendFrames;
  for (int frame = 1; frame <= 12; ++frame) {
    const size_t before = link.sent.size();
    scene->Tick(0.016);
    if (link.sent.size() != before) sendFrames.push_back(frame);
    EXPECT_LE(link.sent.size() - before, 1u);
  }
  EXPECT_EQ(sendFrames, (std::vector<int>{3, 6, 9, 12}));
}

TEST_F(BleScanTest, PumpDiscardsTheExcessOfALongFrame) {
  scene->CreateObject("pump").AddComponent<BleSendData>(&scan);
  for (int i = 0; i < 10; ++i) scan.AddSendData("Disconnect", "AA", std::to_string(i));
  scene->Tick(0.02);  // Start
  scene->Tick(0.5);   // one long frame: one command, not twelve
  EXPECT_EQ(link.sent.size(), 1u);
  scene->Tick(0.04);  // exactly 0.04 s is not more than the interval
  EXPECT_EQ(link.sent.size(), 1u);
  scene->Tick(0.001);
  EXPECT_EQ(link.sent.size(), 2u);
}

TEST_F(BleScanTest, ScanGenerationCountsScans) {
  const auto g = scan.ScanGeneration();
  Listen();
  Listen();
  scan.StopScan();
  EXPECT_EQ(scan.ScanGeneration(), g + 2);
}

}  // namespace
