// Standard sensors in the app: the mode table, the mapping of each kind's measurements onto ride revolutions,
// run steps, distance, time and heart rate, and a slot that connects to one, subscribes to its measurement and
// never sends it our frames.
#include "app/device/StandardSensor.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleMock.h"
#include "app/device/BleSendData.h"
#include "app/device/UI_BluetoothInterface.h"
#include "engine/GameObject.h"
#include "platform/ble/FakeCentral.h"

using sensors::SensorKind;

namespace {

struct B {
  std::vector<uint8_t> b;
  B& u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
  B& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  B& u24(uint32_t v) { return u16(v).u8(v >> 16); }
  B& u32(uint32_t v) { return u16(v).u16(v >> 16); }
};

std::string Long(uint16_t id) {
  const auto a = sensors::LongUuid(id);
  return std::string(a.begin(), a.end());
}

TEST(StandardSensorModes, WhatEachKindCanPlay) {
  struct Row { SensorKind kind; const char* mode; bool stepper, grip, run, ride; const char* mark; };
  const Row rows[] = {
      {SensorKind::HeartRate, "", false, false, false, false, "[HR]"},
      {SensorKind::CyclingSpeedCadence, "Keyboard_Ride", false, false, false, true, "[CSC]"},
      {SensorKind::RunningSpeedCadence, "Keyboard_Run", false, false, true, false, "[RSC]"},
      {SensorKind::Treadmill, "Keyboard_Run", false, false, true, false, "[FTMS treadmill]"},
      {SensorKind::CrossTrainer, "Stepper", true, false, true, false, "[FTMS cross trainer]"},
      {SensorKind::StepClimber, "Stepper", true, false, true, false, "[FTMS step climber]"},
      {SensorKind::StairClimber, "Stepper", true, false, true, false, "[FTMS stair climber]"},
      {SensorKind::Rower, "Keyboard_Ride", false, false, false, true, "[FTMS rower]"},
      {SensorKind::IndoorBike, "Keyboard_Ride", false, false, false, true, "[FTMS bike]"},
      {SensorKind::None, "", false, false, false, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(sensors::KindWord(r.kind));
    EXPECT_STREQ(SensorGameMode(r.kind), r.mode);
    EXPECT_EQ(SensorCanPlay(r.kind, "Stepper"), r.stepper);
    EXPECT_EQ(SensorCanPlay(r.kind, "HandGrip"), r.grip);
    EXPECT_EQ(SensorCanPlay(r.kind, "Keyboard_Run"), r.run);
    EXPECT_EQ(SensorCanPlay(r.kind, "Keyboard_Ride"), r.ride);
    EXPECT_STREQ(SensorMark(r.kind), r.mark);
    EXPECT_EQ(SensorCannotPlay(r.kind, "Stepper").empty(), r.stepper);
  }
  EXPECT_EQ(SensorCannotPlay(SensorKind::HeartRate, "HandGrip"), "A heart-rate strap cannot play HandGrip games");
  EXPECT_EQ(SensorCannotPlay(SensorKind::IndoorBike, "Stepper"), "An indoor bike cannot play Stepper games");
}

TEST(StandardSensorAdapter, CscCrankRevolutionsWheelDistanceAndEventTimeWrap) {
  StandardSensor s;
  s.Reset(SensorKind::CyclingSpeedCadence);
  // Crank 65534 -> 1 across the 16-bit wrap is 3 revolutions; the event time 64000 -> 1024 (wraps) is 2536/1024 s.
  ASSERT_EQ(s.Feed(B{}.u8(3).u32(0xFFFFFFFE).u16(0).u16(65534).u16(64000).b, 0), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().revolutions, 0) << "the first notification only takes the totals in";
  ASSERT_EQ(s.Feed(B{}.u8(3).u32(3).u16(500).u16(1).u16(1024).b, 1), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().revolutions, 3);
  EXPECT_NEAR(s.Readings().elapsedSeconds, 2560 / 1024.0, 1e-9);
  EXPECT_TRUE(s.Readings().hasDistance);
  EXPECT_NEAR(s.Readings().distanceMetres, 5 * StandardSensor::kWheelMetres, 1e-9) << "wheel 2^32-2 -> 3 is 5";
  // No new revolution: the clock does not move.
  ASSERT_EQ(s.Feed(B{}.u8(2).u16(1).u16(3000).b, 2), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().revolutions, 3);
  EXPECT_NEAR(s.Readings().elapsedSeconds, 2560 / 1024.0, 1e-9);
  // A malformed frame is counted and changes nothing.
  EXPECT_EQ(s.Feed(B{}.u8(2).u16(9).b, 3), sensors::DecodeStatus::TooShort);
  EXPECT_EQ(s.Readings().revolutions, 3);
  EXPECT_EQ(s.Readings().malformed, 1u);
  EXPECT_EQ(s.Readings().notifications, 3u);
}

TEST(StandardSensorAdapter, RscStepsFromCadenceAndDistanceFromItsTotal) {
  StandardSensor s;
  s.Reset(SensorKind::RunningSpeedCadence);
  for (int i = 0; i <= 10; ++i)
    ASSERT_EQ(s.Feed(B{}.u8(0x06).u16(768).u8(180).u32(0xFFFFFFF0u + 30 * i).b, i), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().steps, 30) << "180 a minute for 10 s";
  EXPECT_NEAR(s.Readings().distanceMetres, 30.0, 1e-9) << "300 tenths, across the 32-bit wrap";
  // A gap of a minute (the pod slept) adds no steps; without a total the speed is integrated.
  ASSERT_EQ(s.Feed(B{}.u8(0).u16(768).u8(180).b, 70), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().steps, 30);
  ASSERT_EQ(s.Feed(B{}.u8(0).u16(768).u8(180).b, 71), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().steps, 33);
  EXPECT_NEAR(s.Readings().distanceMetres, 33.0, 1e-9) << "3 m/s for 1 s";
}

// A counter that starts over (new battery, power cycle) is taken in afresh; a wrap still counts.
TEST(StandardSensorAdapter, ACounterThatRestartsIsPrimedAgainInsteadOfAddingTheJump) {
  struct Case {
    const char* name;
    SensorKind kind;
    std::vector<std::vector<uint8_t>> frames;  // one second apart
    int64_t revolutions, steps;
    double metres;
  };
  const Case cases[] = {
      {"wheel restarting at 3 after 10", SensorKind::CyclingSpeedCadence,
       {B{}.u8(1).u32(0).u16(0).b, B{}.u8(1).u32(10).u16(0).b, B{}.u8(1).u32(3).u16(0).b, B{}.u8(1).u32(8).u16(0).b},
       0, 0, 15 * StandardSensor::kWheelMetres},
      {"crank +65028 in a second", SensorKind::CyclingSpeedCadence,
       {B{}.u8(2).u16(500).u16(0).b, B{}.u8(2).u16(502).u16(2048).b, B{}.u8(2).u16(2).u16(3072).b,
        B{}.u8(2).u16(3).u16(4096).b},
       3, 0, 0},
      {"crank wrapping after a long pause", SensorKind::CyclingSpeedCadence,
       {B{}.u8(2).u16(65534).u16(0).b, B{}.u8(2).u16(1).u16(1024).b}, 3, 0, 0},
      {"running total 10 m to 0.5 m", SensorKind::RunningSpeedCadence,
       {B{}.u8(0x02).u16(768).u8(0).u32(0).b, B{}.u8(0x02).u16(768).u8(0).u32(100).b,
        B{}.u8(0x02).u16(768).u8(0).u32(5).b, B{}.u8(0x02).u16(768).u8(0).u32(35).b},
       0, 0, 13},
      {"treadmill total restarting", SensorKind::Treadmill,
       {B{}.u16(0x0004).u16(1000).u24(400).b, B{}.u16(0x0004).u16(1000).u24(403).b,
        B{}.u16(0x0004).u16(1000).u24(1).b, B{}.u16(0x0004).u16(1000).u24(4).b},
       0, 7, 6},
      {"step count restarting", SensorKind::StepClimber,
       {B{}.u16(0x0020).u16(1).u16(900).u8(0).b, B{}.u16(0x0020).u16(1).u16(902).u8(0).b,
        B{}.u16(0x0020).u16(1).u16(1).u8(0).b, B{}.u16(0x0020).u16(1).u16(3).u8(0).b},
       0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardSensor s;
    s.Reset(c.kind);
    // The long pause case: a minute between its two frames, within what the top rate allows for a wrap.
    const double step = std::string(c.name).find("pause") != std::string::npos ? 60 : 1;
    double now = 100;
    for (const auto& f : c.frames) {
      ASSERT_EQ(s.Feed(f, now), sensors::DecodeStatus::Ok);
      now += step;
    }
    EXPECT_EQ(s.Readings().revolutions, c.revolutions);
    EXPECT_EQ(s.Readings().steps, c.steps);
    EXPECT_NEAR(s.Readings().distanceMetres, c.metres, 1e-9);
  }
}

struct FtmsCase {
  const char* name;
  SensorKind kind;
  std::vector<uint8_t> first, second;  // one second apart
  int64_t steps, revolutions;
  double metres;
  int heart;
};

TEST(StandardSensorAdapter, FitnessMachineMappingTable) {
  const FtmsCase cases[] = {
      {"treadmill: distance to steps at 0.8 m", SensorKind::Treadmill, B{}.u16(0x0004).u16(1000).u24(100).b,
       B{}.u16(0x0004).u16(1000).u24(108).b, 10, 0, 8, 0},
      {"step climber: its step count, wrapping", SensorKind::StepClimber, B{}.u16(0x0020).u16(1).u16(65530).u8(99).b,
       B{}.u16(0x0020).u16(1).u16(4).u8(101).b, 10, 0, 0, 101},
      {"stair climber: two steps a stride", SensorKind::StairClimber, B{}.u16(0x0011).u16(20).b,
       B{}.u16(0x0011).u16(25).b, 10, 0, 0, 0},
      {"cross trainer: step rate", SensorKind::CrossTrainer, B{}.u24(0x0008).u16(500).u16(120).u16(110).b,
       B{}.u24(0x0008).u16(500).u16(120).u16(110).b, 2, 0, 0, 0},
      {"rower: strokes as revolutions", SensorKind::Rower, B{}.u16(0x0004).u8(40).u16(65535).u24(1000).b,
       B{}.u16(0x0004).u8(40).u16(2).u24(1010).b, 0, 3, 10, 0},
      {"indoor bike: cadence in halves", SensorKind::IndoorBike, B{}.u16(0x0204).u16(3600).u16(240).u8(0).b,
       B{}.u16(0x0204).u16(3600).u16(240).u8(140).b, 0, 2, 10, 140},
  };
  for (const FtmsCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandardSensor s;
    s.Reset(c.kind);
    ASSERT_EQ(s.Feed(c.first, 10), sensors::DecodeStatus::Ok);
    ASSERT_EQ(s.Feed(c.second, 11), sensors::DecodeStatus::Ok);
    EXPECT_EQ(s.Readings().steps, c.steps);
    EXPECT_EQ(s.Readings().revolutions, c.revolutions);
    EXPECT_NEAR(s.Readings().distanceMetres, c.metres, 1e-9);
    EXPECT_EQ(s.Readings().heartRate, c.heart);
  }
}

TEST(StandardSensorAdapter, HeartRateAndFrameTexts) {
  StandardSensor s;
  s.Reset(SensorKind::HeartRate);
  const std::string uuid = Long(0x2A37);
  EXPECT_EQ(s.FeedText(uuid + ",22,130,0,4", 0), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().heartRate, 130);
  EXPECT_EQ(s.FeedText(uuid + ",1,200,1", 1), sensors::DecodeStatus::Ok);
  EXPECT_EQ(s.Readings().heartRate, 456);
  const std::string bad[] = {uuid, uuid + ",", uuid + ",0,256", uuid + ",0,x", uuid + ",0,,60", uuid + ",0,60,",
                             uuid + ",0, 60", uuid + ",0,00060"};
  for (const std::string& t : bad) EXPECT_NE(s.FeedText(t, 2), sensors::DecodeStatus::Ok) << t;
  EXPECT_EQ(s.Readings().heartRate, 456);
  EXPECT_EQ(s.Readings().malformed, std::size(bad));
  StandardSensor none;
  EXPECT_NE(none.FeedText(uuid + ",0,60", 0), sensors::DecodeStatus::Ok) << "no kind, nothing to decode";
}

TEST(StandardSensorAdapter, SightingsAreBoundedAndForgettable) {
  SensorSightings::Clear();
  SensorSightings::Note("a", SensorKind::HeartRate);
  EXPECT_EQ(SensorSightings::KindAt("a"), SensorKind::HeartRate);
  SensorSightings::Note("a", SensorKind::None);
  EXPECT_EQ(SensorSightings::KindAt("a"), SensorKind::None);
  for (size_t i = 0; i <= SensorSightings::kMaxSightings; ++i)
    SensorSightings::Note(std::to_string(i), SensorKind::CyclingSpeedCadence);
  EXPECT_EQ(SensorSightings::KindAt("0"), SensorKind::None) << "the oldest gave way";
  EXPECT_EQ(SensorSightings::KindAt("1"), SensorKind::CyclingSpeedCadence);
  SensorSightings::Clear();
}

class SensorSlotTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    ctl.SetLog(&log);
    scene->AddFrameHook([this] { fake.Poll(); });
    scene->CreateObject("pump").AddComponent<BleSendData>(&scan);
    ctl.decice_1.SetCallBackFun([this](const std::string& k, const std::string&) { heard.push_back(k); });
  }
  platform::ble::FakeCentral fake;
  UI_BluetoothInterface iface{&fake};
  BleScan scan{&iface};
  BleDeviceControll ctl{scan, iface};
  std::vector<std::string> heard;
};

TEST_F(SensorSlotTest, StepClimberSubscribesToItsMeasurementAndSwingsTheStepper) {
  BleDevice& slot = ctl.decice_1;
  const std::string addr = "AA:BB:CC:00:00:01";
  slot.Connect(DeviceFound{"Climber", addr});
  Run(0.1);
  fake.Discover(addr, Long(0x180F), Long(0x2A19));  // battery: not a measurement
  fake.Discover(addr, Long(0x1826), Long(0x2ACF));
  Run(0.2);
  ASSERT_EQ(slot.State, "Subscribe");
  EXPECT_EQ(slot.sensor.Kind(), SensorKind::StepClimber);
  ASSERT_TRUE(fake.CompleteSubscribe(addr, Long(0x2ACF)));
  Run(0.05);
  ASSERT_EQ(slot.State, "Connected");
  EXPECT_EQ(slot.dataMode.gameMode, "Stepper");
  fake.ClearCalls();
  slot.CallBackData("GameMode");  // our requests mean nothing to it
  slot.SendData("24,23");
  Run(0.2);
  for (const auto& op : fake.Ops()) EXPECT_NE(op, "Write");
  // Steps 10 -> 11 -> 13 swing the stepper reading to one side and back.
  fake.Notify(addr, Long(0x2ACF), B{}.u16(0).u16(1).u16(10).b);
  Run(0.02);
  const int32_t before = slot.dataMode.gameData;
  fake.Notify(addr, Long(0x2ACF), B{}.u16(0).u16(1).u16(11).b);
  Run(0.02);
  const int32_t one = slot.dataMode.gameData;
  fake.Notify(addr, Long(0x2ACF), B{}.u16(0).u16(1).u16(13).b);
  Run(0.02);
  EXPECT_EQ(slot.sensor.Readings().steps, 3);
  EXPECT_NE(one, before);
  EXPECT_EQ(slot.dataMode.gameData, -one);
  // A frame that would read as one of ours (0x17 is our mode kind) is the sensor's, not a mode.
  fake.Notify(addr, Long(0x2ACF), {0x17, 0x00, 28, 0});
  Run(0.02);
  EXPECT_EQ(slot.dataMode.gameMode, "Stepper");
  EXPECT_EQ(slot.sensor.Readings().malformed, 1u);
}

TEST_F(SensorSlotTest, ScanKeepsStandardSensorsByServiceAndOursByName) {
  SensorSightings::Clear();
  std::vector<std::string> found;
  ctl.decice_1.SetCallBackFun([&](const std::string& k, const std::string& v) {
    if (k == "BluetoothDeviceFound") found.push_back(v);
  });
  ctl.decice_1.Scan();
  Run(0.1);
  ASSERT_TRUE(fake.SucceedInitialize());
  Run(0.1);
  ASSERT_TRUE(fake.IsScanning());
  ASSERT_TRUE(fake.AdvertiseServices("A1", "Polar H10", {Long(0x180D)}));
  ASSERT_TRUE(fake.AdvertiseServices("A2", "Wahoo CADENCE", {Long(0x180F), Long(0x1816)}));
  ASSERT_TRUE(fake.AdvertiseServices("A3", "KICKR", {Long(0x180D), Long(0x1826)}));
  ASSERT_TRUE(fake.AdvertiseServices("A4", "Speaker", {Long(0x110B)}));
  ASSERT_TRUE(fake.Advertise("A5", "TV"));
  ASSERT_TRUE(fake.AdvertiseServices("A6", "VormekAnd_7", {Long(0xFFF0)}));
  Run(0.05);
  EXPECT_EQ(found, (std::vector<std::string>{"A1,Polar H10", "A2,Wahoo CADENCE", "A3,KICKR", "A6,VormekAnd_7"}));
  // What the scan list shows beside the name.
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt("A1")), "[HR]");
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt("A2")), "[CSC]");
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt("A3")), "[FTMS]") << "the machine, not its heart-rate service";
  EXPECT_STREQ(SensorMark(SensorSightings::KindAt("A6")), "");
  EXPECT_STREQ(SensorMarkAt("A2"), "[CSC]");
  EXPECT_STREQ(SensorMarkAt("A5"), "");
  SensorSightings::Clear();
}

TEST_F(SensorSlotTest, OurOwnDeviceStillConnectsAsBefore) {
  BleDevice& slot = ctl.decice_1;
  slot.Connect(DeviceFound{"Vormek_1", "11:00:00:00:00:01"});
  Run(0.1);
  fake.Discover("11:00:00:00:00:01", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  EXPECT_EQ(slot.State, "Subscribe");
  EXPECT_FALSE(slot.sensor.Active());
}

// A device of ours that also shows a standard measurement, either before or after ours.
TEST_F(SensorSlotTest, OurCharacteristicWinsOverAStandardMeasurementOnTheSameDevice) {
  const struct {
    uint16_t standard;
    bool standardFirst;
  } cases[] = {{0x2A37, true}, {0x2A5B, true}, {0x2A37, false}, {0x2ACD, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.standard << (c.standardFirst ? " first" : " after"));
    BleDevice& slot = ctl.decice_1;
    const std::string addr = "11:00:00:00:00:02";
    slot.Connect(DeviceFound{"Vormek_2", addr});
    Run(0.1);
    fake.ClearCalls();
    const std::string service = c.standard == 0x2A37 ? Long(0x180D) : c.standard == 0x2A5B ? Long(0x1816) : Long(0x1826);
    if (c.standardFirst) fake.Discover(addr, service, Long(c.standard));
    fake.Discover(addr, BleTestData::service_a, BleTestData::characteristic_a);
    if (!c.standardFirst) fake.Discover(addr, service, Long(c.standard));
    Run(0.1);
    EXPECT_EQ(slot.State, "Subscribe");
    EXPECT_FALSE(slot.sensor.Active());
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.back().op, "Subscribe");
    // The standard measurement's subscription, if one was asked for, answers first: not yet connected.
    fake.CompleteSubscribe(addr, Long(c.standard));
    Run(0.05);
    EXPECT_EQ(slot.State, "Subscribe");
    ASSERT_TRUE(fake.CompleteSubscribe(addr, BleTestData::characteristic_a));
    Run(0.05);
    EXPECT_EQ(slot.State, "Connected");
    fake.Notify(addr, BleTestData::characteristic_a, {23, 29, 0});
    fake.Notify(addr, Long(c.standard), {0x17, 28, 0});  // reads like a mode frame, but is not ours
    Run(0.05);
    EXPECT_EQ(slot.dataMode.gameMode, "Stepper");
    fake.DropLink(addr);
    Run(0.05);
  }
}

// The simulated standard sensors, through the simulated link, in a slot.
TEST_F(DeviceFixture, SimulatedSensorsConnectAndCount) {
  struct Row { const char* word; SimDeviceMode mode; SensorKind kind; bool steps, revolutions, heart; };
  const Row rows[] = {
      {"hr", SimDeviceMode::Hr, SensorKind::HeartRate, false, false, true},
      {"csc", SimDeviceMode::Csc, SensorKind::CyclingSpeedCadence, false, true, false},
      {"rsc", SimDeviceMode::Rsc, SensorKind::RunningSpeedCadence, true, false, false},
      {"ftms-treadmill", SimDeviceMode::FtmsTreadmill, SensorKind::Treadmill, true, false, false},
      {"ftms-cross", SimDeviceMode::FtmsCross, SensorKind::CrossTrainer, true, false, false},
      {"ftms-step", SimDeviceMode::FtmsStep, SensorKind::StepClimber, true, false, false},
      {"ftms-stair", SimDeviceMode::FtmsStair, SensorKind::StairClimber, true, false, false},
      {"ftms-rower", SimDeviceMode::FtmsRower, SensorKind::Rower, false, true, false},
      {"ftms-bike", SimDeviceMode::FtmsBike, SensorKind::IndoorBike, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.word);
    DeviceSingletons::Reset();
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get(), nullptr, nullptr});
    ASSERT_EQ(BleMock::ParseMode(r.word), r.mode);
    EXPECT_STREQ(BleMock::ModeWord(r.mode), r.word);
    BleDeviceControll& c = BleDeviceControll::GetInstance();
    c.UseLink(BleInterfaceMock::GetInstance());
    auto& mock = scene->CreateObject("dev").AddComponent<BleMock>(r.mode);
    scene->CreateObject("pump").AddComponent<BleSendData>(&c.scan);
    BleDevice& slot = c.decice_1;
    slot.sensorClock = [this] { return scene->time().time; };
    std::string found;
    slot.SetCallBackFun([&](const std::string& k, const std::string& v) {
      if (k == "BluetoothDeviceFound" && found.empty()) found = v;
    });
    slot.Scan();
    Run(1.0);
    ASSERT_EQ(found, BleTestData::adress + "," + mock.AdvertisedName()) << "the scanner keeps it beside ours";
    slot.Connect(DeviceFound{mock.AdvertisedName(), BleTestData::adress});
    Run(1.0);
    ASSERT_EQ(slot.State, "Connected");
    EXPECT_EQ(slot.sensor.Kind(), r.kind);
    EXPECT_EQ(slot.dataMode.gameMode, SensorGameMode(r.kind));
    Run(20.0);
    const SensorReadings& got = slot.sensor.Readings();
    EXPECT_EQ(got.malformed, 0u);
    EXPECT_GT(got.notifications, 50u);
    EXPECT_EQ(got.steps > 30, r.steps) << got.steps;
    EXPECT_EQ(got.revolutions > 10, r.revolutions) << got.revolutions;
    EXPECT_EQ(got.heartRate > 0, r.heart);
    slot.sensorClock = nullptr;
  }
  scene.reset();
}

}  // namespace
