/*
 * Reads and writes the stepper's offset and scale, accepting numbers as well as decimal texts.
 * Load reads both values before it applies either, so a bad one can't leave a new offset paired
 * with a default scale.
 */
#include "app/games/planewar/PW_Calibration.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Prefs.h"

bool PW_Calibration::ParseDecimal(const std::string& text, float& out) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // from_chars accepts no leading plus sign, so it is skipped here.
  if (b < e && text[b] == '+') ++b;
  float v = 0;
  const auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
  // The whole text must be used up, so "12,5" fails at the comma. The finite test refuses "inf"
  // and "nan", which from_chars does parse. On failure out keeps its value.
  if (ec != std::errc() || p != text.data() + e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {
// The stored value of key: nothing stored, a number, or a text that must parse as a decimal number.
enum class Read { Absent, Ok, Bad };
Read ReadValue(const engine::Prefs& prefs, const char* key, float& out) {
  if (!prefs.HasKey(key)) return Read::Absent;
  // This marker as the fallback tells an entry that isn't text from an empty text, which counts as
  // absent.
  const std::string kNotText = "\x01";
  const std::string text = prefs.GetString(key, kNotText);
  if (text != kNotText) {
    if (text.empty()) return Read::Absent;
    return PW_Calibration::ParseDecimal(text, out) ? Read::Ok : Read::Bad;
  }
  const float v = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isfinite(v)) return Read::Bad;
  out = v;
  return Read::Ok;
}
}  // namespace

PW_Calibration PW_Calibration::Load(const engine::Prefs& prefs, engine::Log& log) {
  PW_Calibration c, read;
  const Read o = ReadValue(prefs, kOffsetKey, read.x_offset);
  const Read s = ReadValue(prefs, kScaleKey, read.x_scale);
  // An absent scale passes, as the default of 1 stands in for it. A stored 0 is refused because it
  // would map every reading to the same position.
  const bool scaleUsable = s != Read::Ok || (read.x_scale != 0 && std::fabs(read.x_scale) <= kMaxScale);
  if (o == Read::Bad || s == Read::Bad || !scaleUsable) {
    log.Warning("stepper calibration (PW_Offset, PW_Scale) is unreadable or out of range; using the raw reading "
                "until the device is calibrated again");
    return c;
  }
  if (o == Read::Ok) c.x_offset = read.x_offset;
  if (s == Read::Ok) c.x_scale = read.x_scale;
  return c;
}

void PW_Calibration::Store(engine::Prefs& prefs) const {
  prefs.SetFloat(kOffsetKey, x_offset);
  prefs.SetFloat(kScaleKey, x_scale);
}
