#include "app/device/BleMock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceTestSupport.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleMockInput.h"
#include "app/framework/PlayerSight.h"
#include "app/framework/StepperAim.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"

namespace {

class MockTest : public DeviceFixture {
 protected:
  BleMock& Make(SimDeviceMode mode = SimDeviceMode::Stepper) {
    link.SetReceiveFun([this](const std::string& a, const std::string& b, const std::string& c) {
      heard.push_back({a, b, c});
      times.push_back(scene->time().time);
    });
    return scene->CreateObject("BleMock").AddComponent<BleMock>(mode, &link);
  }
  Triples Frames() const {
    Triples out;
    for (const auto& t : heard)
      if (t[0] == "ReceiveDataDeviceAddress") out.push_back(t);
    return out;
  }
  void Subscribe() { link.SendData("SubscribeCharacteristicWithDeviceAddress", "X", Uuids()); }

  BleInterfaceMock link;
  Triples heard;
  std::vector<double> times;
};

TEST_F(MockTest, AnswersEveryActionAsTheRealLinkWould) {
  Make();
  struct Case {
    std::string action, address, data;
    Triples answer;
  };
  const std::string c = BleTestData::characteristic_a, a = BleTestData::adress;
  const Case cases[] = {
      {"Initialize", "", "", {{"InitializeSucceeded", "", ""}}},
      {"Scan", "", "", {{"BluetoothDeviceFound", a, "VormekAnd_12"}}},
      {"StopScan", "", "", {}},
      {"Connect", "99:99", "", {{"Connect", a, Uuids()}}},
      {"SubscribeCharacteristicWithDeviceAddress", "99:99", Uuids(), {{"SubscribeWithDeviceAddressSucceeded", "99:99", c}}},
      {"ReadCharacteristic", "R", Uuids() + ",0", {{"ReadData", "R", c + ",1,2,3,4,5"}}},
      {"ReadCharacteristic", "R", Uuids(), {{"DataLenthError", "R", ""}}},
      {"WriteCharacteristic", "W", Uuids() + ",24,23", {{"ReceiveDataDeviceAddress", "W", c + ",23,29,0"}, {"WriteSucceeded", "W", c}}},
      {"WriteCharacteristic", "W", Uuids() + ",24,39", {{"WriteSucceeded", "W", c}}},
      {"WriteCharacteristic", "W", Uuids() + ",24", {{"WriteSucceeded", "W", c}}},
      {"WriteCharacteristic", "W", Uuids() + ",x,y", {{"WriteSucceeded", "W", c}}},
      {"WriteCharacteristic", "W", Uuids(), {{"DataLenthError", "W", ""}}},
      {"UnSubscribeCharacteristic", "U", Uuids(), {{"UnSubscribeSucceeded", "U", c}}},
      {"UnSubscribeCharacteristic", "U", Uuids() + ",x", {{"DataLenthError", "U", ""}}},
      {"Disconnect", "D", "", {{"Disconnect", "D", ""}}},
      {"Bogus", "", "", {}},
  };
  // Once subscribed the device also notifies its readings, always from its own address; those are not answers.
  auto answers = [&] {
    Triples out;
    for (const auto& t : heard)
      if (!(t[0] == "ReceiveDataDeviceAddress" && t[1] == a)) out.push_back(t);
    return out;
  };
  for (const auto& k : cases) {
    heard.clear();
    link.SendData(k.action, k.address, k.data);
    Run(0.09);
    EXPECT_TRUE(answers().empty()) << k.action << " answered early";
    Run(0.02);
    EXPECT_EQ(answers(), k.answer) << k.action << " " << k.data;
  }
}

TEST_F(MockTest, ActionsInFlightAreAnsweredInOrderEachAfterItsOwnDelay) {
  Make();
  link.SendData("Initialize", "", "");
  Run(0.05);
  link.SendData("Connect", "", "");
  link.SendData("Disconnect", "Q", "");
  Run(0.2);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0][0], "InitializeSucceeded");
  EXPECT_EQ(heard[1][0], "Connect");
  EXPECT_EQ(heard[2][0], "Disconnect");
  EXPECT_NEAR(times[0], 0.1, 0.011);
  EXPECT_NEAR(times[1], 0.15, 0.011);
}

TEST_F(MockTest, StepperNotifiesOneZeroEveryHalfSecondOnlyWhileSubscribed) {
  BleMock& mock = Make();
  Run(1.0);
  EXPECT_TRUE(Frames().empty()) << "no readings before a subscribe";
  Subscribe();
  Run(0.15);
  EXPECT_TRUE(mock.connectFlag);
  Subscribe();  // a second subscribe adds no second timer
  Run(2.0);
  Triples frames = Frames();
  ASSERT_EQ(frames.size(), 4u);
  BleDataMode_t decoded;
  std::vector<int32_t> readings;
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i][1], BleTestData::adress);
    decoded.DataDecoder(frames[i][2]);
    readings.push_back(decoded.gameData);
  }
  EXPECT_EQ(frames[0][2], FrameText({25, 1, 128}));
  EXPECT_EQ(readings, (std::vector<int32_t>{1, 0, 1, 0}));
  std::vector<double> frameTimes;
  for (size_t i = 0; i < heard.size(); ++i)
    if (heard[i][0] == "ReceiveDataDeviceAddress") frameTimes.push_back(times[i]);
  for (size_t i = 1; i < frameTimes.size(); ++i) EXPECT_NEAR(frameTimes[i] - frameTimes[i - 1], 0.5, 0.011);
  link.SendData("UnSubscribeCharacteristic", "X", Uuids());
  Run(0.15);
  const size_t after = Frames().size();
  Run(2.0);
  EXPECT_EQ(Frames().size(), after);
  Subscribe();
  Run(0.15);
  link.SendData("Disconnect", "X", "");
  Run(2.0);
  EXPECT_LE(Frames().size(), after + 1);
  EXPECT_FALSE(mock.connectFlag);
}

TEST_F(MockTest, ADestroyedDeviceNoLongerAnswers) {
  BleMock& mock = Make();
  link.SendData("Initialize", "", "");
  mock.gameObject().Destroy();
  Run(0.5);
  link.SendData("Initialize", "", "");
  Run(0.5);
  EXPECT_TRUE(heard.empty());
}

TEST_F(MockTest, ModesAnswerTheModeRequestWithTheirNumber) {
  const std::pair<SimDeviceMode, std::string> modes[] = {{SimDeviceMode::Grip, "HandGrip"},
                                                         {SimDeviceMode::Ride, "Keyboard_Ride"},
                                                         {SimDeviceMode::Run, "Keyboard_Run"},
                                                         {SimDeviceMode::Jump, "JumpJump"}};
  for (const auto& [mode, name] : modes) {
    heard.clear();
    BleMock& mock = Make(mode);
    link.SendData("WriteCharacteristic", "W", Uuids() + ",24,23");
    Run(0.15);
    ASSERT_EQ(heard.size(), 2u) << name;
    BleDataMode_t d;
    d.DataDecoder(heard[0][2]);
    EXPECT_EQ(d.gameMode, name);
    EXPECT_EQ(heard[1][0], "WriteSucceeded");
    mock.gameObject().Destroy();
    Run(0.01);
  }
}

TEST_F(MockTest, GripSqueezesInAPatternThatHasEveryKeyWord) {
  Make(SimDeviceMode::Grip);
  Subscribe();
  Run(10.0);
  BleDataMode_t d;
  int presses = 0, previous = 0, frames = 0;
  for (const auto& f : Frames()) {
    d.DataDecoder(f[2]);
    ++frames;
    if (d.gameData == 1 && previous == 0) ++presses;
    EXPECT_TRUE(d.gameData == 0 || d.gameData == 1);
    previous = d.gameData;
  }
  EXPECT_GE(frames, 450) << "a grip notifies about fifty times a second";
  EXPECT_EQ(presses, 6);
}

TEST_F(MockTest, RideAngleTurnsAndWraps) {
  Make(SimDeviceMode::Ride);
  Subscribe();
  Run(5.0);
  BleDataMode_t d;
  float last = -1;
  int wraps = 0, frames = 0;
  for (const auto& f : Frames()) {
    d.DataDecoder(f[2]);
    ++frames;
    if (last >= 0 && d.RideData[0] - last < -3.1415927f) ++wraps;
    EXPECT_GE(d.RideData[0], 0.f);
    EXPECT_LT(d.RideData[0], 6.2832f);
    last = d.RideData[0];
  }
  EXPECT_GE(frames, 45);
  EXPECT_GE(wraps, 3);
  EXPECT_LE(wraps, 4);
  EXPECT_FLOAT_EQ(d.RideData[1], 5.0f);
}

TEST_F(MockTest, RunStepCounterAndStoredScore) {
  BleMock& mock = Make(SimDeviceMode::Run);
  Subscribe();
  Run(4.1);
  BleDataMode_t d;
  for (const auto& f : Frames()) d.DataDecoder(f[2]);
  EXPECT_NEAR(d.JumpData[2], 10, 1) << "2.5 steps a second";
  heard.clear();
  link.SendData("WriteCharacteristic", "W", Uuids() + ",24,42");
  link.SendData("WriteCharacteristic", "W", Uuids() + ",24,39");
  Run(0.12);
  for (const auto& f : Frames()) d.DataDecoder(f[2]);
  EXPECT_EQ(d.JumpScoreData, mock.StoredScore());
  EXPECT_GT(d.JumpScoreData[0], 5);
  EXPECT_NEAR(d.JumpScoreData[1] * BleMock::kScoreTimeUnit, 4.0, 0.2);
  EXPECT_EQ(d.RiderScoreData, (std::array<int32_t, 2>{0, 0})) << "a runner has no ride score";
  link.SendData("WriteCharacteristic", "W", Uuids() + ",42,0,0,0,0,0,0,0,0");
  Run(0.12);
  EXPECT_EQ(mock.StoredScore(), (std::array<int32_t, 2>{0, 0}));
}

TEST_F(MockTest, ParameterWritesAreReadBack) {
  Make(SimDeviceMode::Ride);
  link.SendData("WriteCharacteristic", "W", Uuids() + ",24,35");
  link.SendData("WriteCharacteristic", "W", Uuids() + ",24,40");
  Run(0.12);
  BleDataMode_t d;
  for (const auto& f : Frames()) d.DataDecoder(f[2]);
  EXPECT_EQ(d.SpeedCtrData, (std::array<int32_t, 7>{80, 40, 30, 80, 0, 70, 0}));
  EXPECT_EQ(d.JumpCtrData, (std::array<int32_t, 7>{0, 90, 5, 30, 0, 0, 0}));
  heard.clear();
  link.SendData("WriteCharacteristic", "W", Uuids() + ",35,60,53,20,70,0,70,0");
  link.SendData("WriteCharacteristic", "W", Uuids() + ",35,1,2,3");        // wrong length: ignored
  link.SendData("WriteCharacteristic", "W", Uuids() + ",35,9,9,9,9,9,9,x");  // not bytes: ignored
  link.SendData("WriteCharacteristic", "W", Uuids() + ",24,35");
  Run(0.12);
  for (const auto& f : Frames()) d.DataDecoder(f[2]);
  EXPECT_EQ(d.SpeedCtrData, (std::array<int32_t, 7>{60, 53, 20, 70, 0, 70, 0}));
}

TEST_F(MockTest, StepperAnswersNoOtherRequest) {
  Make(SimDeviceMode::Stepper);
  for (const char* k : {"25", "35", "40", "39", "42", "20", "29"})
    link.SendData("WriteCharacteristic", "W", Uuids() + ",24," + k);
  Run(0.12);
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(heard.size(), 7u);
}

TEST_F(MockTest, UserPositionTakesOverTheStepperReadings) {
  BleMock& mock = Make();
  Subscribe();
  Run(0.2);
  mock.SetUserPosition(250);
  heard.clear();
  Run(1.0);
  const Triples frames = Frames();
  EXPECT_GE(frames.size(), 18u) << "user readings come twenty times a second";
  BleDataMode_t d;
  for (const auto& f : frames) {
    d.DataDecoder(f[2]);
    EXPECT_EQ(d.gameData, 250);
  }
  mock.SetUserPosition(1 << 20);
  EXPECT_EQ(mock.CurrentReading(), 32767);
}

TEST_F(MockTest, MouseAndKeysDriveTheSimulatedDevice) {
  BleMock& stepper = Make();
  auto& input = stepper.gameObject().AddComponent<BleMockInput>(&stepper);
  Run(0.1);
  EXPECT_FALSE(stepper.UserDriven()) << "no input, no takeover";
  scene->InjectPointer({engine::PointerEvent::Type::Move, 0.75f * scene->ScreenWidth(), 10, 0, 0});
  Run(0.02);
  EXPECT_TRUE(stepper.UserDriven());
  // No camera and no calibration: the reading is the world x of that place, half of the half width.
  const float halfWidth = 5.f * scene->ScreenWidth() / scene->ScreenHeight();
  EXPECT_FLOAT_EQ(input.position, 0.5f);
  EXPECT_EQ(stepper.CurrentReading(), std::lround(0.5f * halfWidth));
  scene->InjectKey({"Left", true});
  Run(0.5);
  scene->InjectKey({"Left", false});
  Run(0.02);
  EXPECT_NEAR(input.position, 0, 0.03);
  EXPECT_EQ(stepper.CurrentReading(), 0);
  stepper.gameObject().Destroy();
  Run(0.01);

  BleMock& grip = Make(SimDeviceMode::Grip);
  grip.gameObject().AddComponent<BleMockInput>(&grip);
  Run(0.1);
  EXPECT_FALSE(grip.UserDriven());
  scene->InjectKey({"Space", true});
  Run(0.02);
  EXPECT_EQ(grip.CurrentReading(), 1);
  scene->InjectKey({"Space", false});
  Run(0.02);
  EXPECT_EQ(grip.CurrentReading(), 0);
}

class PersonPattern : public MockTest {
 protected:
  BleMock& MakePerson(SimDeviceMode mode, uint32_t seed) {
    Make();  // the receiver
    heard.clear();
    scene->FindObjectOfType<BleMock>()->gameObject().Destroy();
    Run(0.01);
    return scene->CreateObject("BleMock").AddComponent<BleMock>(mode, SimPattern::Person, seed, &link);
  }
  // The decoded game data of every frame notified in `seconds` of play.
  std::vector<int> Readings(double seconds) {
    heard.clear();
    Run(seconds);
    std::vector<int> out;
    BleDataMode_t d;
    for (const auto& f : Frames()) {
      d.DataDecoder(f[2]);
      out.push_back(d.gameData);
    }
    return out;
  }
};

TEST_F(PersonPattern, TheStepperSwingsSideToSideAtAVaryingPaceAndTheSameSeedRepeats) {
  MakePerson(SimDeviceMode::Stepper, 7);
  Subscribe();
  Run(0.2);
  const std::vector<int> r = Readings(30);
  ASSERT_GE(r.size(), 590u) << "twenty readings a second";
  const float halfWidth = 5.f * scene->ScreenWidth() / scene->ScreenHeight();
  const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
  EXPECT_LE(*lo, -0.5f * halfWidth);
  EXPECT_GE(*hi, 0.5f * halfWidth);
  EXPECT_LE(*hi, halfWidth) << "no further than the screen";
  // Frames between side changes vary: a person, not a metronome.
  std::vector<int> halfSwings;
  int since = 0, side = 0;
  for (int v : r) {
    ++since;
    const int s = v > 0 ? 1 : (v < 0 ? -1 : 0);
    if (s != 0 && s != side) {
      if (side != 0) halfSwings.push_back(since);
      side = s;
      since = 0;
    }
  }
  ASSERT_GE(halfSwings.size(), 20u);
  const auto [shortest, longest] = std::minmax_element(halfSwings.begin(), halfSwings.end());
  EXPECT_GE(*longest - *shortest, 3);

  DeviceSingletons::Reset();
  scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get(), nullptr, nullptr});
  MakePerson(SimDeviceMode::Stepper, 7);
  Subscribe();
  Run(0.2);
  EXPECT_EQ(Readings(30), r) << "the same seed plays the same exercise";
  DeviceSingletons::Reset();
  scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, prefs.get(), nullptr, nullptr});
  MakePerson(SimDeviceMode::Stepper, 8);
  Subscribe();
  Run(0.2);
  EXPECT_NE(Readings(30), r);
}

TEST_F(PersonPattern, TheGripIsSqueezedInSetsWithPauses) {
  MakePerson(SimDeviceMode::Grip, 3);
  Subscribe();
  const std::vector<int> r = Readings(60);
  int squeezes = 0, longestRest = 0, rest = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    if (r[i] == 1 && r[i - 1] == 0) ++squeezes;
    rest = r[i] == 0 ? rest + 1 : 0;
    longestRest = std::max(longestRest, rest);
  }
  EXPECT_GE(squeezes, 30) << "a set is 6 to 12 squeezes";
  EXPECT_LE(squeezes, 110);
  EXPECT_GE(longestRest, 100) << "two seconds or more of rest between sets (readings every 0.02 s)";
}

TEST_F(PersonPattern, CadenceDevicesKeepAPaceThatWandersAroundTheFixedOne) {
  MakePerson(SimDeviceMode::Run, 5);
  Subscribe();
  Run(0.2);
  heard.clear();
  Run(40);
  BleDataMode_t d;
  std::vector<int> counters;
  for (const auto& f : Frames()) {
    d.DataDecoder(f[2]);
    counters.push_back(d.JumpData[2]);
  }
  ASSERT_GE(counters.size(), 300u);
  int steps = 0;
  for (size_t i = 1; i < counters.size(); ++i) steps += (counters[i] - counters[i - 1] + 256) % 256;
  // The fixed run device steps 2.5 times a second; the person stays within a fifth of that.
  EXPECT_GE(steps, static_cast<int>(40 * BleMock::kStepsPerSecond * 0.8));
  EXPECT_LE(steps, static_cast<int>(40 * BleMock::kStepsPerSecond * 1.2));
  EXPECT_NE(steps, static_cast<int>(40 * BleMock::kStepsPerSecond)) << "not exactly the metronome's count";
}

// A stand-in game for the player: readings 100 + 2x put its piece at x (reach 10); it asks for what the test sets.
class PlayedGame : public engine::Component, public StepperAim, public PlayerSight {
 public:
  float Reach() const override { return 10; }
  double ReadingAt(float x) const override { return 100 + 2 * x; }
  std::optional<float> SteerTo(const PlayerJudgement&) const override { return goal; }
  float SqueezeFor(const PlayerJudgement&) const override { return hold; }
  std::optional<float> goal;
  float hold = 0;
};

class PlayerPattern : public MockTest {
 protected:
  BleMock& MakePlayer(SimDeviceMode mode, uint32_t seed) {
    game = &scene->CreateObject("Game").AddComponent<PlayedGame>();
    Make();  // the receiver
    scene->FindObjectOfType<BleMock>()->gameObject().Destroy();
    Run(0.01);
    BleMock& m = scene->CreateObject("BleMock").AddComponent<BleMock>(mode, SimPattern::Player, seed, &link);
    Subscribe();
    Run(0.2);
    return m;
  }
  // The reading every frame for `seconds`.
  std::vector<int> Watch(BleMock& m, double seconds) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(seconds / 0.01 + 0.5); ++i) {
      Run(0.01);
      out.push_back(m.CurrentReading());
    }
    return out;
  }
  // Seconds from the start of `r` (one value a frame) until `pred` first holds; -1 if never.
  template <class Pred>
  static double FirstTime(const std::vector<int>& r, Pred pred) {
    for (size_t i = 0; i < r.size(); ++i)
      if (pred(r[i])) return (i + 1) * 0.01;
    return -1;
  }
  PlayedGame* game = nullptr;
};

TEST_F(PlayerPattern, SteersWhereTheGameAsksAReactionTimeLaterAtAFootsPace) {
  BleMock& m = MakePlayer(SimDeviceMode::Stepper, 3);
  game->goal = 0;
  Run(1);
  EXPECT_EQ(m.CurrentReading(), 100);
  game->goal = 10;  // the far right
  const std::vector<int> r = Watch(m, 1.5);
  const double starts = FirstTime(r, [](int v) { return v > 100; });
  const double arrives = FirstTime(r, [](int v) { return v == 120; });
  const double reaction = BleMock::kPlayerReaction;
  EXPECT_GE(starts, 0.9 * reaction - 0.03) << "not before it could have reacted";
  EXPECT_LE(starts, 1.1 * reaction + 0.03);
  // The whole reach at the foot's speed takes a quarter of a second more.
  EXPECT_NEAR(arrives - starts, 1 / BleMock::kPlayerFootSpeed, 0.06);
  EXPECT_EQ(r.back(), 120);
}

TEST_F(PlayerPattern, SqueezesAsLongAsTheGameAsksAndDropsAnActionNoLongerCalledFor) {
  BleMock& m = MakePlayer(SimDeviceMode::Grip, 3);
  Run(1);
  game->hold = 0.4f;
  std::vector<int> r = Watch(m, 0.5);
  game->hold = 0;  // the jump was asked for once; the game no longer asks while it flies
  const std::vector<int> rest = Watch(m, 2);
  r.insert(r.end(), rest.begin(), rest.end());
  const int pressed = static_cast<int>(std::count(r.begin(), r.end(), 1));
  EXPECT_NEAR(pressed * 0.01, 0.4, 0.03);
  const double starts = FirstTime(r, [](int v) { return v == 1; });
  EXPECT_NEAR(starts, BleMock::kPlayerReaction, 0.1 * BleMock::kPlayerReaction + 0.03);
  // Asked for a moment only, shorter than a reaction time: the player sees it gone before acting.
  game->hold = 0.3f;
  Run(0.05);
  game->hold = 0;
  const std::vector<int> after = Watch(m, 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), 1), 0);
}

TEST_F(PlayerPattern, OnTheStepperAnActionIsAStepToTheOtherSide) {
  BleMock& m = MakePlayer(SimDeviceMode::Stepper, 3);
  game->hold = 0.1f;
  const std::vector<int> r = Watch(m, 3);
  std::vector<int> sides;
  for (int v : r) {
    const int side = v > 100 ? 1 : (v < 100 ? -1 : 0);
    if (side != 0 && (sides.empty() || sides.back() != side)) sides.push_back(side);
  }
  EXPECT_GE(sides.size(), 4u) << "steps alternate as long as the game asks";
  const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
  EXPECT_EQ(*hi, 100 + 2 * static_cast<int>(BleMock::kPlayerStepFraction * 10));
  EXPECT_EQ(*lo, 100 - 2 * static_cast<int>(BleMock::kPlayerStepFraction * 10));
}

TEST_F(PlayerPattern, TheSameSeedPlaysTheSameAndWithoutAGameThePlayerExercisesOn) {
  std::vector<int> runs[2];
  for (auto& r : runs) {
    BleMock& m = MakePlayer(SimDeviceMode::Grip, 11);
    for (int i = 0; i < 20; ++i) {
      game->hold = i % 3 == 0 ? 0.2f : 0.f;
      const auto part = Watch(m, 0.5);
      r.insert(r.end(), part.begin(), part.end());
    }
    game->gameObject().Destroy();
    m.gameObject().Destroy();
    Run(0.01);
  }
  EXPECT_EQ(runs[0], runs[1]);
  BleMock& m = MakePlayer(SimDeviceMode::Grip, 11);
  game->gameObject().Destroy();  // a menu: nothing to watch
  const std::vector<int> r = Watch(m, 20);
  EXPECT_GT(std::count(r.begin(), r.end(), 1), 0) << "the person's squeezes";
}

TEST(BleMockModes, PatternWordsRoundTrip) {
  for (auto p : {SimPattern::Fixed, SimPattern::Person, SimPattern::Player})
    EXPECT_EQ(BleMock::ParsePattern(BleMock::PatternWord(p)), p);
  EXPECT_EQ(BleMock::ParsePattern("Person"), std::nullopt);
}

TEST(BleMockModes, WordsRoundTrip) {
  for (auto m : {SimDeviceMode::Stepper, SimDeviceMode::Grip, SimDeviceMode::Ride, SimDeviceMode::Run,
                 SimDeviceMode::Jump})
    EXPECT_EQ(BleMock::ParseMode(BleMock::ModeWord(m)), m);
  EXPECT_EQ(BleMock::ParseMode("Stepper"), std::nullopt);
  EXPECT_EQ(BleMock::ParseMode(""), std::nullopt);
}

}  // namespace
