#pragma once
// The simulated training device behind BleInterfaceMock: answers every action 0.1 s later as the real link would
// and, while subscribed, notifies live readings. As a stepper (the default) it answers only the mode request
// and notifies the readings 1, 0, 1 ... every 0.5 s. As a grip, cadence (ride, run) or jump device it plays a
// plausible exercise and answers parameter, data and score requests too, so every screen can be driven.
// With the person pattern the readings move like someone exercising (a stepper swinging side to side at a varying
// cadence, a grip squeezed in sets with pauses, cadence and jump devices at a varying pace), drawn from a seeded
// generator so the same seed plays the same exercise. User input (BleMockInput) may take over the stepper
// position or the grip squeeze.
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/sensors/GattSensors.h"
#include "engine/Component.h"
#include "engine/WeakRef.h"

class BleInterfaceMock;
class PlayerSight;
class StepperAim;

// After our own devices, standard fitness sensors: they speak their SIG measurement characteristic instead.
enum class SimDeviceMode {
  Stepper, Grip, Ride, Run, Jump,
  Hr, Csc, Rsc, FtmsTreadmill, FtmsCross, FtmsStep, FtmsStair, FtmsRower, FtmsBike
};
// fixed: the plain readings (stepper 1, 0, 1 ...); person: the exercisers; player: a person who watches the
// screen and plays the game on it (through the game's PlayerSight), missing now and then.
enum class SimPattern { Fixed, Person, Player };

class BleMock : public engine::Component {
 public:
  static constexpr double kAnswerDelay = 0.1;
  static constexpr double kStepperPeriod = 0.5;
  static constexpr double kUserStepperPeriod = 0.05;
  static constexpr double kGripPeriod = 0.02;
  static constexpr double kCadencePeriod = 0.1;
  static constexpr double kRevolutionSeconds = 1.2;  // ride: 50 rpm
  static constexpr double kStepsPerSecond = 2.5;     // run: 150 steps a minute
  static constexpr double kJumpsPerSecond = 2.0;
  static constexpr double kScoreTimeUnit = 0.02341;
  static constexpr double kSensorPeriod = 0.25;  // standard sensors notify a few times a second
  static constexpr double kRunMetresPerSecond = 3.0;
  static constexpr double kRideMetresPerSecond = 5.0;  // seconds per unit of the stored score time

  // With no link given, the BleInterfaceMock singleton is taken when the object is created. With no pattern
  // given, the settings "simPattern" (fixed, person, player) and "simSeed" of the scene choose it.
  static constexpr double kPersonStepperPeriod = 0.05;
  // The person stepper swings to this fraction of the screen's half width at most.
  static constexpr double kPersonReach = 0.95;
  // The player: its reaction time and aim error unless the settings "simReaction" and "simAimError" say
  // otherwise (the error in units of each game's tolerance), how fast a foot moves the stepper (reaches a
  // second) and how long a misjudgement lasts before the next one.
  static constexpr double kPlayerReaction = 0.25;
  static constexpr double kPlayerAimError = 0.3;
  static constexpr double kPlayerFootSpeed = 4;
  static constexpr double kPlayerStepFraction = 0.6;
  // The chance that a judgement is a lapse (a miss by more than the game's tolerance) rather than an error.
  static constexpr double kPlayerLapseChance = 0.02;
  // Play time over which the player's lapses grow (as the square) from their first chance.
  static constexpr double kPlayerFatigueSeconds = 30;
  // The player's stepper reports as often as a grip: a step is timed, not only placed.
  static constexpr double kPlayerStepperPeriod = 0.02;

  explicit BleMock(SimDeviceMode mode = SimDeviceMode::Stepper, BleInterfaceMock* link = nullptr)
      : bluetoothInterface(link), mode_(mode) {}
  BleMock(SimDeviceMode mode, SimPattern pattern, uint32_t seed, BleInterfaceMock* link = nullptr)
      : bluetoothInterface(link), mode_(mode), pattern_(pattern), patternGiven_(true), rng_(seed) {}

  BleInterfaceMock* bluetoothInterface;
  std::string address_p;
  bool connectFlag = false;
  bool testFlag = false;

  // The device's own parameter blocks, as a parameter write leaves them.
  std::array<int, 7> speedCtr{80, 40, 30, 80, 0, 70, 0};
  std::array<int, 7> jumpCtr{0, 90, 5, 30, 0, 0, 0};

  void Awake() override;
  // Answers the action kAnswerDelay later; returns at once.
  void SendData(const std::string& action, const std::string& address, const std::string& data);
  // Notifies one reading of the current mode.
  void MyFunction();

  SimDeviceMode Mode() const { return mode_; }
  // The standard sensor kind the device plays (None for our own devices).
  sensors::SensorKind SensorKind() const { return SensorKindOf(mode_); }
  static sensors::SensorKind SensorKindOf(SimDeviceMode mode);
  // The name it advertises.
  std::string AdvertisedName() const;
  // The measurement notification of a standard sensor mode now.
  std::vector<uint8_t> SensorFrame() const;
  SimPattern Pattern() const { return pattern_; }
  // The mode number the device answers a mode request with.
  int ModeNumber() const;
  // The stored score of this device's own sport: count and time in device units.
  std::array<int32_t, 2> StoredScore() const;

  // From now on the stepper reports this position (-32768 .. 32767) instead of the timer readings.
  void SetUserPosition(int position);
  // From now on the grip reports this squeeze state instead of its scripted pattern.
  void SetUserSqueeze(bool squeezed);
  bool UserDriven() const { return userDriven_; }
  // The stepper position or grip state now (for the timer stepper: the last reading notified).
  int CurrentReading() const;

  static std::optional<SimDeviceMode> ParseMode(std::string_view word);
  static const char* ModeWord(SimDeviceMode mode);
  static std::optional<SimPattern> ParsePattern(std::string_view word);
  static const char* PatternWord(SimPattern pattern);
  // The reading that puts the stepper game's steered piece at `fraction` of its reach (-1 left edge, 1 right
  // edge) the way that game maps readings (its StepperAim), so simulated stepping and the pointer land where
  // meant in every game, calibrated or not; with no such game, the calibrated screen width.
  static int StepperReadingAt(engine::Component& anyInScene, double fraction);

 private:
  engine::Routine Timer();
  void DelayFunctionCall(const std::string& action, const std::string& address, const std::string& data);
  void AnswerWrite(const std::vector<std::string>& items);
  void Report(const std::string& word, const std::string& address, const std::string& data);
  void Notify(const std::string& address, const std::vector<uint8_t>& frame);
  std::vector<uint8_t> FrameOfKind(int kind) const;
  std::vector<uint8_t> ReadingFrame() const;
  double Period() const;
  void Advance(double seconds);

  // The person pattern's motion over `seconds`: its stepper swing, its grip sets, its cadence pace.
  void AdvancePerson(double seconds);
  double PaceFactor();
  // The player over `seconds`: looks at the game's sight, acts a reaction time later, with its misjudgement.
  void AdvancePlayer(double seconds);
  void PlayerSteer(double seconds, float goal);
  void PlayerSqueeze(double seconds, float hold);
  double ReactionTime();
  // The game on screen as the player sees it (its sight and the stepper's aim), looked up again only when the
  // one seen is gone or, with none, a few times a second: a search of the scene is dear.
  void LookForGame();
  const PlayerSight* sight_ = nullptr;
  const StepperAim* aim_ = nullptr;
  engine::WeakRef<engine::Component> sightOwner_, aimOwner_;
  double nextLook_ = 0;
  // A reading as the device reports it: whole, within its 16 bits.
  static int ReadingOf(double reading);

  SimDeviceMode mode_;
  SimPattern pattern_ = SimPattern::Fixed;
  bool patternGiven_ = false;
  std::mt19937 rng_{1};
  // Person stepper: phase of the swing (radians), its frequency and reach for the current half swing.
  double swingPhase_ = 0;
  double swingHz_ = 0.6;
  double swingReach_ = 0.9;
  // Person grip: time left in the current squeeze, release or pause, and squeezes left in the set.
  double gripLeft_ = 1.0;
  int gripSqueezesLeft_ = 0;
  bool personSqueezed_ = false;
  int personReading_ = 0;
  // Person cadence devices: progress in units of the fixed pace (revolutions, steps, jumps ÷ rate) and the
  // pace factor, which drifts around 1.
  double paceProgress_ = 0;
  double pace_ = 1;
  // Player: what it saw and will act on (when, and where to steer or how long to squeeze), its misjudgement
  // now, the foot's place in the game's StepperAim units, and its squeeze.
  struct Seen {
    double at;
    float value;
  };
  std::vector<Seen> playerSeen_;
  double playerReaction_ = kPlayerReaction;
  double playerAimError_ = kPlayerAimError;
  float misjudge_ = 0;
  double misjudgeLeft_ = 0;
  float footGoal_ = 0;
  double footAt_ = 0;
  bool footRight_ = false;
  double squeezeLeft_ = 0;
  double restLeft_ = 0;
  bool playerActing_ = false;
  double playSeconds_ = 0;  // since the game on screen came up  // a sight was there this tick; else the person pattern plays on
  bool userDriven_ = false;
  int userPosition_ = 0;
  bool userSqueeze_ = false;
  bool wake_ = false;
  double motionSeconds_ = 0;  // exercise clock of the live readings, never reset
  double scoreSeconds_ = 0;   // exercise since the stored score was last cleared
  double lastTick_ = -1;
};
