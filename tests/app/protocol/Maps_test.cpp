#include <gtest/gtest.h>

#include "app/protocol/BleDataMap.h"
#include "app/protocol/GameModeMap.h"

namespace {

TEST(BleDataMap, KindsAndTheirInverse) {
  const auto& m = BleDataMap::GetInstance();
  const std::map<std::string, std::string> expected{{"GameMode", "23"}, {"CallBack", "24"}, {"GameData", "25"},
                                                    {"RiderData", "20"}, {"JumpData", "29"}, {"SpeedCtr", "35"},
                                                    {"JumpCtr", "40"},   {"RideScore", "39"}, {"JumpScore", "42"}};
  ASSERT_EQ(m.DataToIndex.size(), expected.size());
  for (const auto& [name, id] : expected) {
    EXPECT_EQ(m.DataToIndex.at(name), id);
    EXPECT_EQ(m.IndexToData.at(id), name);
    EXPECT_EQ(BleDataMap::IdOf(BleDataMap::KindOfName(name)), id);
    EXPECT_EQ(BleDataMap::KindOfId(id), BleDataMap::KindOfName(name));
  }
  EXPECT_EQ(BleDataMap::KindOfId("025"), BleDataMap::Kind::None);
  EXPECT_EQ(BleDataMap::KindOfId(""), BleDataMap::Kind::None);
  EXPECT_EQ(&BleDataMap::GetInstance(), &m);
}

TEST(GameModeMap, ModesAndTheOddConstant) {
  const auto& g = GameModeMap::GetInstance();
  EXPECT_EQ(GameModeMap::Keyboard_Rider, "Keyboard_Ride");
  const std::map<std::string, std::string> expected{
      {"Keyboard_Ride", "6"}, {"Keyboard_Run", "9"}, {"HandGrip", "28"}, {"Stepper", "29"}, {"JumpJump", "30"}};
  ASSERT_EQ(g.GameToIndex.size(), expected.size());
  for (const auto& [name, number] : expected) {
    EXPECT_EQ(g.GameToIndex.at(name), number);
    EXPECT_EQ(g.IndexToGame.at(number), name);
    EXPECT_EQ(*GameModeMap::NameOfNumber(std::stoi(number)), name);
    EXPECT_EQ(GameModeMap::NumberOfName(name), std::stoi(number));
  }
  EXPECT_EQ(GameModeMap::NameOfNumber(7), nullptr);
  EXPECT_EQ(GameModeMap::NumberOfName("Keyboard_Rider"), -1);
}

}  // namespace
