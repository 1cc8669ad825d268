#include "app/protocol/BleDataMode.h"

#include <gtest/gtest.h>

#include <memory>

#include "FrameHelpers.h"
#include "RecordingSlot.h"

namespace ble_data_mode_test {

class BleDataModeTest : public ::testing::Test {
 protected:
  RecordingSlot slot;
  BleDataMode items{slot};
};

TEST_F(BleDataModeTest, BecomesTheSlotsReceiverAndMapsEveryKind) {
  ASSERT_TRUE(slot.receiver);
  slot.receiver(Frame({25, 0, 128}));
  EXPECT_EQ(items.d_GameData.gameData, 0);
  EXPECT_EQ(items.d_GameData.dState, "Update");
  const std::map<std::string, const AbsDataItf*> expected{
      {"23", &items.d_GameMode},      {"25", &items.d_GameData},     {"20", &items.d_RideData},
      {"29", &items.d_JumpData},      {"35", &items.d_SpeedCtrParam}, {"40", &items.d_JumpCtrParam},
      {"39", &items.d_RiderScore},    {"42", &items.d_JumpScore}};
  ASSERT_EQ(items.dataMap.size(), expected.size());
  for (const auto& [id, item] : expected) EXPECT_EQ(items.dataMap.at(id), item) << id;
}

TEST_F(BleDataModeTest, ItemsStartIdealWithTheirIds) {
  EXPECT_EQ(items.d_GameMode.dState, "Ideal");
  EXPECT_EQ(items.d_GameMode.ID, "23");
  EXPECT_EQ(items.d_RiderScore.ID, "39");
  EXPECT_EQ(items.d_JumpScore.ID, "42");
  EXPECT_EQ(items.d_RideData.ID, "20");
  EXPECT_EQ(items.d_GameMode.device, &slot);
}

TEST_F(BleDataModeTest, ModeItemWantsExactlyFourItems) {
  items.ReceiveData(Frame({23, 29, 0, 0}));
  EXPECT_EQ(items.d_GameMode.gameMode, "");
  EXPECT_EQ(items.d_GameMode.dState, "Ideal");
  items.ReceiveData(Frame({23, 28, 0}));
  EXPECT_EQ(items.d_GameMode.gameMode, "HandGrip");
  EXPECT_EQ(items.d_GameMode.dState, "Update");
  items.d_GameMode.dState = "CallBack";
  items.ReceiveData(Frame({23, 7, 0}));
  EXPECT_EQ(items.d_GameMode.gameMode, "HandGrip");
  EXPECT_EQ(items.d_GameMode.dState, "CallBack") << "an unknown mode number leaves the status too";
}

TEST_F(BleDataModeTest, GameDataListener) {
  std::vector<int32_t> heard;
  items.d_GameData.SetReceiveFun([&](int32_t v) { heard.push_back(v); });
  items.ReceiveData(Frame({25, 0, 128}));
  items.ReceiveData(Frame({25, 1, 128, 0}));  // five items: not this item's frame
  items.ReceiveData(Frame({25, 5, 128}));
  EXPECT_EQ(heard, (std::vector<int32_t>{0, 5}));
}

TEST_F(BleDataModeTest, RideScoreReachesOnlyTheRideItem) {
  std::vector<std::array<int32_t, 2>> ride, jump;
  items.d_RiderScore.SetReceiveFun([&](const std::array<int32_t, 2>& s) { ride.push_back(s); });
  items.d_JumpScore.SetReceiveFun([&](const std::array<int32_t, 2>& s) { jump.push_back(s); });
  items.ReceiveData(Frame({39, 16, 39, 0, 0, 60, 0, 0, 0}));
  EXPECT_EQ(items.d_RiderScore.RiderScore, (std::array<int32_t, 2>{10000, 60}));
  EXPECT_EQ(ride, (std::vector<std::array<int32_t, 2>>{{10000, 60}}));
  EXPECT_TRUE(jump.empty());
  EXPECT_EQ(items.d_JumpScore.dState, "Ideal");
  items.ReceiveData(Frame({42, 3, 0, 0, 0, 4, 0, 0, 0}));
  EXPECT_EQ(jump, (std::vector<std::array<int32_t, 2>>{{3, 4}}));
}

TEST_F(BleDataModeTest, ListenersGetTheItemsOwnArrays) {
  const std::array<int32_t, 6>* seen = nullptr;
  items.d_JumpData.SetReceiveFun([&](const std::array<int32_t, 6>& a) { seen = &a; });
  items.ReceiveData(Frame({29, 9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(seen, &items.d_JumpData.JumpData);
  EXPECT_EQ(items.d_JumpData.JumpData, (std::array<int32_t, 6>{9, 8, 7, 6, 5, 4}));
  EXPECT_EQ(items.d_JumpData.dState, "Ideal") << "jump data leaves its status alone";
}

TEST_F(BleDataModeTest, RideDataAndParameterItems) {
  items.ReceiveData(Frame({20, 232, 3, 16, 129, 240, 126}));
  EXPECT_EQ(items.d_RideData.angle, 1000.0f * 0.001f);
  EXPECT_EQ(items.d_RideData.speed, 272.0f * 0.01f);
  EXPECT_EQ(items.d_RideData.acc, -272.0f * 0.01f);
  items.ReceiveData(Frame({35, 80, 40, 30, 80, 0, 70, 0}));
  EXPECT_EQ(items.d_SpeedCtrParam.SpeedCtrParam, (std::array<int32_t, 7>{80, 40, 30, 80, 0, 70, 0}));
  items.ReceiveData(Frame({40, 0, 90, 5, 30, 0, 0, 0}));
  EXPECT_EQ(items.d_JumpCtrParam.JumpCtrParam, (std::array<int32_t, 7>{0, 90, 5, 30, 0, 0, 0}));
  EXPECT_EQ(items.d_JumpCtrParam.dState, "Update");
}

TEST_F(BleDataModeTest, TooShortOrUnknownTextsAreNotDispatched) {
  int calls = 0;
  items.d_GameData.SetReceiveFun([&](int32_t) { ++calls; });
  for (const std::string& t : {std::string(""), kUuid, kUuid + ",25", kUuid + ",77,1,128", std::string(",25,1,128,"),
                               kUuid + ",25,1,300"}) {
    items.ReceiveData(t);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(items.d_GameData.dState, "Ideal");
}

TEST_F(BleDataModeTest, RequestsAndWritesByteLayouts) {
  items.d_GameMode.CallBackData();
  EXPECT_EQ(items.d_GameMode.dState, "CallBack");
  items.d_RiderScore.CallBackData();
  EXPECT_TRUE(items.d_SpeedCtrParam.SendData("80", "30", "80"));
  EXPECT_TRUE(items.d_SpeedCtrParam.SendData("0", "30", "80"));
  EXPECT_TRUE(items.d_SpeedCtrParam.SendData("5", "30", "80"));
  EXPECT_TRUE(items.d_SpeedCtrParam.SendData("255", "30", "80"));
  EXPECT_TRUE(items.d_JumpCtrParam.SendData("0", "30", "90"));
  items.d_JumpScore.SendData();
  items.d_RiderScore.SendData();
  items.d_GameMode.SendData("Stepper");
  items.d_GameMode.SendData("NoSuchMode");
  EXPECT_EQ(slot.sent, (std::vector<std::string>{
                           "24,23",
                           "24,39",
                           "35,80,40,30,80,0,70,0",
                           "35,0,246,30,80,0,70,0",
                           "35,5,246,30,80,0,70,0",
                           "35,255,12,30,80,0,70,0",
                           "40,0,90,5,30,0,0,0",
                           "42,0,0,0,0,0,0,0,0",
                           "39,0,0,0,0,0,0,0,0",
                           "23,29",
                       }));
  EXPECT_EQ(items.d_GameMode.gameMode, "NoSuchMode") << "the name is kept even when nothing is sent";
}

TEST_F(BleDataModeTest, ItemListenerOfADestroyedOwnerIsDropped) {
  int calls = 0;
  {
    FakeOwner owner;
    items.d_RiderScore.SetReceiveFun(owner, [&](const std::array<int32_t, 2>&) { ++calls; });
    items.ReceiveData(Frame({39, 1, 0, 0, 0, 1, 0, 0, 0}));
  }
  items.ReceiveData(Frame({39, 2, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(items.d_RiderScore.RiderScore[0], 2);
}

}  // namespace ble_data_mode_test

namespace ble_data_mode_test {

// A block text that is not one byte item would be refused by the interface or, with a comma, shift every later
// value of the block on the device; neither item sends anything then.
TEST_F(BleDataModeTest, ParameterBlocksSendOnlyByteTexts) {
  struct Case {
    std::string t, r, f, why;
  };
  const std::vector<Case> cases{
      {"1000", "30", "80", "turn sensitivity: must be between 0 and 255"},
      {"-1", "30", "80", "turn sensitivity: must be between 0 and 255"},
      {"eighty", "30", "80", "turn sensitivity: not a whole number"},
      {"", "30", "80", "turn sensitivity: not a whole number"},
      {"80", "256", "80", "run speed: must be between 0 and 255"},
      {"80", "30,1", "80", "run speed: one number only, no commas"},
      {"80", "30", "1.5", "fast speed: not a whole number"},
      {"80", "30", "", "fast speed: not a whole number"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(items.d_SpeedCtrParam.SendData(c.t, c.r, c.f)) << c.t << "|" << c.r << "|" << c.f;
    EXPECT_EQ(items.d_SpeedCtrParam.lastError, c.why);
    EXPECT_FALSE(items.d_JumpCtrParam.SendData(c.t, c.r, c.f)) << c.t << "|" << c.r << "|" << c.f;
    EXPECT_EQ(items.d_JumpCtrParam.lastError, c.why);
  }
  EXPECT_TRUE(slot.sent.empty());
  EXPECT_TRUE(items.d_JumpCtrParam.SendData("0", "255", "0"));
  EXPECT_EQ(items.d_JumpCtrParam.lastError, "");
  EXPECT_EQ(slot.sent, (std::vector<std::string>{"40,0,0,5,255,0,0,0"}));
}

}  // namespace ble_data_mode_test
