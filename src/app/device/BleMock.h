#pragma once
// The simulated training device behind BleInterfaceMock: answers every action 0.1 s later as the real link would
// and, while subscribed, notifies live readings. As a stepper (the default) it answers only the mode request
// and notifies the readings 1, 0, 1 ... every 0.5 s. As a grip, cadence (ride, run) or jump device it plays a
// plausible exercise and answers parameter, data and score requests too, so every screen can be driven.
// User input (BleMockInput) may take over the stepper position or the grip squeeze.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

class BleInterfaceMock;

enum class SimDeviceMode { Stepper, Grip, Ride, Run, Jump };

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
  static constexpr double kScoreTimeUnit = 0.02341;  // seconds per unit of the stored score time

  // With no link given, the BleInterfaceMock singleton is taken when the object is created.
  explicit BleMock(SimDeviceMode mode = SimDeviceMode::Stepper, BleInterfaceMock* link = nullptr)
      : bluetoothInterface(link), mode_(mode) {}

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

  SimDeviceMode mode_;
  bool userDriven_ = false;
  int userPosition_ = 0;
  bool userSqueeze_ = false;
  bool wake_ = false;
  double motionSeconds_ = 0;  // exercise clock of the live readings, never reset
  double scoreSeconds_ = 0;   // exercise since the stored score was last cleared
  double lastTick_ = -1;
};
