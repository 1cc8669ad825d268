#pragma once
// The stepper calibration stored as "PW_Offset" and "PW_Scale": read by the stepper games (and the simulated
// stepper, to aim its readings), written only by the calibration screen. Both are stored as decimal text in one
// write of the preferences, so a crash or a full disk never leaves an offset from one calibration with the scale
// of another; numbers written by older versions are still understood.
#include <optional>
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
  // The calibration screen's camera size: its scale maps the full travel onto that screen's half width.
  static constexpr float kViewHalfHeight = 5;

  float x_offset = 0;
  float x_scale = 1;

  // Absent values give the defaults (raw reading); an unreadable one gives the defaults and a log line.
  static PW_Calibration Load(const engine::Prefs& prefs, engine::Log& log);
  // The same without a log line: nullopt when the stored values are unusable.
  static std::optional<PW_Calibration> Read(const engine::Prefs& prefs);
  // False (and nothing announced as stored) when the preferences could not be written.
  bool Store(engine::Prefs& prefs) const;
  // Where a reading lands on the screen, and the reading that lands at world x.
  float WorldOf(float reading) const { return (reading - x_offset) * x_scale; }
  float ReadingAt(float worldX) const { return worldX / x_scale + x_offset; }
  // True when either key is stored (and readable): the readings are mapped, not raw.
  static bool IsStored(const engine::Prefs& prefs);
  // The shortest decimal text that reads back as the same float.
  static std::string DecimalText(float v);
  // Parses "12.5"-style decimal text the same way in every locale; false for anything else.
  static bool ParseDecimal(const std::string& text, float& out);
};
