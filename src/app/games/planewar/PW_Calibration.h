#pragma once
// The stepper calibration stored as "PW_Offset" and "PW_Scale": read by the stepper games, written only by the
// calibration screen. Values are JSON numbers in the preferences (no locale can change how they read); older
// decimal texts are still understood.
#include <string>

namespace engine {
class Prefs;
class Log;
}

struct PW_Calibration {
  static constexpr const char* kOffsetKey = "PW_Offset";
  static constexpr const char* kScaleKey = "PW_Scale";
  // A stored scale beyond this maps less than one reading unit across the screen: a broken calibration.
  static constexpr float kMaxScale = 1000;

  float x_offset = 0;
  float x_scale = 1;

  // Absent values give the defaults (raw reading); an unreadable one gives the defaults and a log line.
  static PW_Calibration Load(const engine::Prefs& prefs, engine::Log& log);
  void Store(engine::Prefs& prefs) const;
  // Parses "12.5"-style decimal text the same way in every locale; false for anything else.
  static bool ParseDecimal(const std::string& text, float& out);
};
