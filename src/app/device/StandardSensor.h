#pragma once
// A standard fitness sensor in a device slot: decodes its measurement notifications and keeps the running
// readings the app's screens use (revolutions for the ride screen, steps for the run screen and the stepper
// games, distance, time, heart rate). Also says which of the app's modes the kind can play, and what the scan
// list shows for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/protocol/sensors/GattSensors.h"

// Running totals since the slot subscribed; counters are unwrapped here so they only grow.
struct SensorReadings {
  sensors::SensorKind kind = sensors::SensorKind::None;
  int64_t revolutions = 0;  // crank revolutions (bike kinds) or strokes (rower)
  int64_t steps = 0;        // steps (run kinds, climbers, cross trainer)
  bool hasDistance = false;
  double distanceMetres = 0;
  bool hasElapsed = false;
  double elapsedSeconds = 0;  // the machine's own clock, or the sensor's event times summed
  int heartRate = 0;          // beats a minute, 0 while none came
  uint32_t notifications = 0;
  uint32_t malformed = 0;
  sensors::DecodeStatus last = sensors::DecodeStatus::Ok;
};

class StandardSensor {
 public:
  // Circumference used for a CSC sensor's wheel revolutions: a 700x23c road wheel.
  static constexpr double kWheelMetres = 2.096;
  // A notification gap longer than this (link hiccup, pause) adds no rate-integrated steps or revolutions.
  static constexpr double kMaxGapSeconds = 2.0;
  // Treadmills count no steps: their distance is turned into steps at the run screen's 0.8 m a step.
  static constexpr double kMetresPerStep = 0.8;
  // Top rates no person reaches: a cumulative counter that moved further than this since its last value did not
  // wrap but started over (new battery, power cycle), and is taken in afresh instead of adding the jump.
  static constexpr double kMaxWheelPerSecond = 20;   // 150 km/h on a road wheel
  static constexpr double kMaxCrankPerSecond = 5;    // 300 rpm
  static constexpr double kMaxStepsPerSecond = 12;
  static constexpr double kMaxStrokesPerSecond = 4;
  static constexpr double kMaxMetresPerSecond = 40;  // treadmill, bike, rower and foot pod totals
  // Grace on top of the elapsed time, for notifications the link delivers bunched together.
  static constexpr double kGraceSeconds = 1.0;

  // A wrapping cumulative counter: how much it grew since the last value, telling a wrap from a restart.
  struct Counter {
    uint32_t last = 0;
    double at = 0;
    bool have = false;
    bool restarted = false;  // the last value started the counter over
    // Units added by `value` at `now` (counter of `mask` bits); 0 for the first value and for a restart.
    uint32_t Advance(uint32_t value, uint32_t mask, double now, double maxPerSecond);
  };

  // Starts over as a sensor of this kind (None: not a standard sensor).
  void Reset(sensors::SensorKind kind);
  sensors::SensorKind Kind() const { return readings_.kind; }
  bool Active() const { return readings_.kind != sensors::SensorKind::None; }

  // One notification of the kind's measurement characteristic at time `now` (seconds, any origin). A
  // malformed frame is counted and changes no reading.
  sensors::DecodeStatus Feed(sensors::Frame bytes, double now);
  // The same from a frame text (UUID followed by decimal bytes, as the link reports it); a text that is not
  // one is malformed.
  sensors::DecodeStatus FeedText(std::string_view frameText, double now);

  const SensorReadings& Readings() const { return readings_; }

 private:
  void Integrate(double perMinute, double now, double& into);
  void Distance(bool present, uint32_t total, uint32_t mask, double now);

  SensorReadings readings_;
  bool primed_ = false;
  double lastNow_ = 0;
  double stepsFraction_ = 0;
  double revolutionsFraction_ = 0;
  // Last cumulative values seen, for their modular differences.
  Counter wheel_, crank_, stepCount_, strokes_, strides_, distance_;
  uint16_t lastCrankTime_ = 0;
};

// The app's mode a kind plays: "Keyboard_Ride" (bike kinds, rower), "Keyboard_Run" (foot pod, treadmill),
// "Stepper" (step and stair climber, cross trainer); "" for a heart-rate strap, which plays nothing by itself.
const char* SensorGameMode(sensors::SensorKind kind);
// Whether a kind can play a game that needs `mode` ("Stepper", "HandGrip", "Keyboard_Run", "Keyboard_Ride");
// climbers and cross trainers also count steps for the run screen.
bool SensorCanPlay(sensors::SensorKind kind, std::string_view mode);
// For the user: "" when it can, else why not, e.g. "A heart-rate strap cannot play HandGrip games".
std::string SensorCannotPlay(sensors::SensorKind kind, std::string_view mode);

// What the scan list shows beside a device's name: "[HR]", "[CSC]", "[RSC]", "[FTMS]"... and "" for our own
// devices (kind None).
const char* SensorMark(sensors::SensorKind kind);

// The kind a device advertising these services is (None: none of the standard services).
sensors::SensorKind SensorKindOfServices(const std::vector<std::string>& serviceUuids);

// Standard sensors sighted while scanning, by address (the link learns their kind from the advertised
// services): the scanner keeps them beside our own devices, and the scan list shows SensorMark of their kind.
// Holds the most recent kMaxSightings addresses.
namespace SensorSightings {
inline constexpr size_t kMaxSightings = 256;
void Note(const std::string& address, sensors::SensorKind kind);
sensors::SensorKind KindAt(const std::string& address);
void Clear();
}  // namespace SensorSightings

// For the scan list: the mark to show beside a found device's name ("[HR]", "[CSC]", ...; "" for ours).
inline const char* SensorMarkAt(const std::string& address) { return SensorMark(SensorSightings::KindAt(address)); }
