#include "app/protocol/BleDataMode_t.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "FrameHelpers.h"
#include "engine/Log.h"

namespace {

struct Snapshot {
  std::string gameMode;
  int32_t gameData;
  std::array<float, 3> ride;
  std::array<int32_t, 6> jump;
  std::array<int32_t, 7> speed, run;
  std::array<int32_t, 2> jumpScore, rideScore;
  bool flag;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const BleDataMode_t& d) {
  return {d.gameMode,     d.gameData,    d.RideData,      d.JumpData,       d.SpeedCtrData,
          d.JumpCtrData,  d.JumpScoreData, d.RiderScoreData, d.update_flag};
}

TEST(BleDataMode_t, GameDataReadings) {
  struct Case {
    std::string frame;
    int32_t reading;
  };
  const Case cases[] = {
      {Frame({25, 1, 128}), 1},       {Frame({25, 0, 128}), 0},     {Frame({25, 0, 0}), -32768},
      {Frame({25, 255, 255}), 32767}, {Frame({25, 1, 128, 77}), 1}, {Frame({25, 180, 128}), 180},
  };
  for (const auto& c : cases) {
    BleDataMode_t d;
    d.gameData = 12345;
    d.DataDecoder(c.frame);
    EXPECT_EQ(d.gameData, c.reading) << c.frame;
  }
}

TEST(BleDataMode_t, GameModeNames) {
  struct Case {
    std::string frame;
    std::string mode;
  };
  const Case cases[] = {
      {Frame({23, 28, 0}), "HandGrip"},      {Frame({23, 29, 0}), "Stepper"},  {Frame({23, 30, 0}), "JumpJump"},
      {Frame({23, 6, 0}), "Keyboard_Ride"},  {Frame({23, 9, 0}), "Keyboard_Run"},
      {Frame({23, 7, 0}), "Stepper"},         // not a mode: unchanged
      {Frame({23, 29, 1}), "Stepper"},        // 285: not a mode
      {Frame({23, 28, 0, 5}), "HandGrip"},    // four or more items
  };
  for (const auto& c : cases) {
    BleDataMode_t d;
    d.gameMode = "Stepper";
    d.DataDecoder(c.frame);
    EXPECT_EQ(d.gameMode, c.mode) << c.frame;
  }
}

TEST(BleDataMode_t, RideDataInSinglePrecision) {
  BleDataMode_t d;
  d.DataDecoder(Frame({20, 232, 3, 16, 129, 240, 126}));
  EXPECT_EQ(d.RideData[0], 1000.0f * 0.001f);
  EXPECT_EQ(d.RideData[1], 272.0f * 0.01f);
  EXPECT_EQ(d.RideData[2], -272.0f * 0.01f);
  EXPECT_NEAR(d.RideData[1], 2.72, 1e-6);
  EXPECT_NEAR(d.RideData[2], -2.72, 1e-6);
}

TEST(BleDataMode_t, JumpDataAndParameterBlocks) {
  engine::Log log;
  log.Capture();
  BleDataMode_t d;
  d.log = &log;
  d.DataDecoder(Frame({29, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d.JumpData, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(d.update_flag);

  d.DataDecoder(Frame({35, 80, 40, 30, 80, 0, 70, 0}));
  EXPECT_EQ(d.SpeedCtrData, (std::array<int32_t, 7>{80, 40, 30, 80, 0, 70, 0}));
  EXPECT_TRUE(d.update_flag);
  EXPECT_TRUE(log.Contains("ride:70"));

  d.update_flag = false;
  d.DataDecoder(Frame({40, 0, 90, 5, 30, 0, 0, 0}));
  EXPECT_EQ(d.JumpCtrData, (std::array<int32_t, 7>{0, 90, 5, 30, 0, 0, 0}));
  EXPECT_TRUE(d.update_flag);
  EXPECT_TRUE(log.Contains("run:90"));
}

TEST(BleDataMode_t, ParameterFrameOfWrongLengthChangesNothing) {
  for (const auto& frame : {Frame({35, 1, 2, 3, 4, 5, 6}), Frame({35, 1, 2, 3, 4, 5, 6, 7, 8}),
                            Frame({40, 1, 2, 3, 4, 5, 6}), Frame({40, 1, 2, 3, 4, 5, 6, 7, 8})}) {
    BleDataMode_t d;
    const Snapshot before = Take(d);
    d.DataDecoder(frame);
    EXPECT_EQ(Take(d), before) << frame;
    EXPECT_FALSE(d.update_flag) << frame;
  }
}

TEST(BleDataMode_t, StoredScoresAssembleUnsignedThenConvert) {
  engine::Log log;
  log.Capture();
  BleDataMode_t d;
  d.log = &log;
  d.DataDecoder(Frame({39, 16, 39, 0, 0, 60, 0, 0, 0}));
  EXPECT_EQ(d.RiderScoreData, (std::array<int32_t, 2>{10000, 60}));
  EXPECT_EQ(d.JumpScoreData, (std::array<int32_t, 2>{0, 0}));
  EXPECT_TRUE(log.Contains("RiderScoreData:60"));

  d.DataDecoder(Frame({42, 0, 0, 0, 128, 255, 255, 255, 255}));
  EXPECT_EQ(d.JumpScoreData, (std::array<int32_t, 2>{INT32_MIN, -1}));
  EXPECT_TRUE(log.Contains("JumpScoreData:-1"));
  d.DataDecoder(Frame({42, 255, 255, 255, 127, 1, 0, 0, 0}));
  EXPECT_EQ(d.JumpScoreData, (std::array<int32_t, 2>{INT32_MAX, 1}));
}

TEST(BleDataMode_t, InvalidFramesChangeNoField) {
  const std::string frames[] = {
      "",
      kUuid,
      Frame({25}),
      Frame({25, 1}),                       // one payload byte only
      kUuid + ",25,1,x",                    // not a number
      kUuid + ",25,,128",                   // empty item
      kUuid + ",25,1, 128",                 // spaces are not part of a notified byte
      kUuid + ",25,-1,128",
      Frame({25, 256, 0}),                  // not a byte
      kUuid + ",025,1,128",                 // kind id must match as text
      kUuid + ", 25,1,128",
      Frame({24, 23, 0}),                   // requests are never notified
      Frame({99, 1, 128}),
      Frame({23, 29}),
      Frame({20, 232, 3, 16, 129, 240}),    // 7 items
      Frame({20, 232, 3, 16, 129, 240, 126, 0}),
      Frame({29, 1, 2, 3, 4, 5}),
      Frame({39, 16, 39, 0, 0, 60, 0, 0}),  // 9 items
      Frame({39, 16, 39, 0, 0, 60, 0, 0, 0, 0}),
      kUuid + ",39,16,39,0,0,60,0,0,999999999999999999999",
      kUuid + ",35,1,2,3,4,5,6,1e3",
  };
  for (const auto& f : frames) {
    BleDataMode_t d;
    d.DataDecoder(Frame({23, 28, 0}));
    d.DataDecoder(Frame({25, 7, 128}));
    d.update_flag = false;
    int calls = 0;
    d.SetReceiveFun([&](int32_t) { ++calls; });
    const Snapshot before = Take(d);
    d.DataDecoder(f);
    EXPECT_EQ(Take(d), before) << '"' << f << '"';
    EXPECT_EQ(calls, 0) << f;
  }
}

TEST(BleDataMode_t, ListenerHearsEveryReadingAndOnlyReadings) {
  BleDataMode_t d;
  std::vector<int32_t> heard;
  d.SetReceiveFun([&](int32_t v) { heard.push_back(v); });
  d.DataDecoder(Frame({25, 1, 128}));
  d.DataDecoder(Frame({23, 29, 0}));
  d.DataDecoder(Frame({25, 0, 128}));
  d.DataDecoder(Frame({25, 0, 128}));
  d.DataDecoder(Frame({39, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(heard, (std::vector<int32_t>{1, 0, 0}));
}

TEST(BleDataMode_t, ListenerOfADestroyedOwnerIsDropped) {
  BleDataMode_t d;
  int calls = 0;
  auto owner = std::make_unique<FakeOwner>();
  d.SetReceiveFun(*owner, [&](int32_t) { ++calls; });
  d.DataDecoder(Frame({25, 1, 128}));
  owner.reset();
  d.DataDecoder(Frame({25, 2, 128}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(d.gameData, 2) << "decoding goes on without the listener";
}

TEST(BleDataMode_t, ListenerMayReplaceItselfWhileCalled) {
  BleDataMode_t d;
  int first = 0, second = 0;
  d.SetReceiveFun([&](int32_t) {
    ++first;
    d.SetReceiveFun([&](int32_t) { ++second; });
  });
  d.DataDecoder(Frame({25, 1, 128}));
  d.DataDecoder(Frame({25, 1, 128}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(BleDataMode_t, InitClearsModeReadingAndScoresOnly) {
  BleDataMode_t d;
  d.DataDecoder(Frame({23, 29, 0}));
  d.DataDecoder(Frame({25, 9, 128}));
  d.DataDecoder(Frame({35, 80, 40, 30, 80, 0, 70, 0}));
  d.DataDecoder(Frame({20, 232, 3, 16, 129, 240, 126}));
  d.DataDecoder(Frame({29, 1, 2, 3, 4, 5, 6}));
  d.DataDecoder(Frame({39, 16, 39, 0, 0, 60, 0, 0, 0}));
  d.DataDecoder(Frame({42, 1, 0, 0, 0, 2, 0, 0, 0}));
  const auto& speedRef = d.SpeedCtrData;
  d.Init();
  EXPECT_EQ(d.gameMode, "");
  EXPECT_EQ(d.gameData, 0);
  EXPECT_EQ(d.RiderScoreData, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(d.JumpScoreData, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(speedRef, (std::array<int32_t, 7>{80, 40, 30, 80, 0, 70, 0}));
  EXPECT_EQ(d.JumpData, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(d.RideData[0], 1000.0f * 0.001f);
  EXPECT_TRUE(d.update_flag);
}

TEST(BleDataMode_t, RequestTexts) {
  BleDataMode_t d;
  EXPECT_EQ(d.CallBackData("GameMode"), "24,23");
  EXPECT_EQ(d.CallBackData("JumpCtr"), "24,40");
  EXPECT_EQ(d.CallBackData("RideScore"), "24,39");
  EXPECT_EQ(d.CallBackData("gamemode"), "");
  EXPECT_EQ(d.CallBackData(""), "");
}

}  // namespace
