#include "app/framework/PW_Calibration.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Prefs.h"

bool PW_Calibration::ParseDecimal(const std::string& text, float& out) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  // std::from_chars accepts a leading minus but no plus.
  if (b < e && text[b] == '+') ++b;
  float v = 0;
  const auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::general);
  // The whole text must be used up: "12.5" passes, while "12,5" stops at the comma and fails.
  // std::from_chars also accepts "inf" and "nan", hence the last test. On failure out keeps its
  // value.
  if (ec != std::errc() || p != text.data() + e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

namespace {
// The stored value of key: nothing stored, a number, or a text that must parse as a decimal number.
enum class Stored { Absent, Ok, Bad };
Stored ReadValue(const engine::Prefs& prefs, const char* key, float& out) {
  if (!prefs.HasKey(key)) return Stored::Absent;
  const std::string kNotText = "\x01";
  // A key that exists but gives back this marker is taken to hold a number instead of text.
  const std::string text = prefs.GetString(key, kNotText);
  if (text != kNotText) {
    if (text.empty()) return Stored::Absent;
    return PW_Calibration::ParseDecimal(text, out) ? Stored::Ok : Stored::Bad;
  }
  const float v = prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isfinite(v)) return Stored::Bad;
  out = v;
  return Stored::Ok;
}
}  // namespace

std::optional<PW_Calibration> PW_Calibration::Read(const engine::Prefs& prefs) {
  PW_Calibration c, read;
  const Stored o = ReadValue(prefs, kOffsetKey, read.x_offset);
  const Stored s = ReadValue(prefs, kScaleKey, read.x_scale);
  // A scale of 0 would send each reading to world 0 and make ReadingAt divide by zero. An absent
  // scale passes and leaves the default of 1.
  const bool scaleUsable = s != Stored::Ok || (read.x_scale != 0 && std::fabs(read.x_scale) <= kMaxScale);
  if (o == Stored::Bad || s == Stored::Bad || !scaleUsable) return std::nullopt;
  if (o == Stored::Ok) c.x_offset = read.x_offset;
  if (s == Stored::Ok) c.x_scale = read.x_scale;
  return c;
}

bool PW_Calibration::IsStored(const engine::Prefs& prefs) {
  return (prefs.HasKey(kOffsetKey) || prefs.HasKey(kScaleKey)) && Read(prefs).has_value();
}

PW_Calibration PW_Calibration::Load(const engine::Prefs& prefs, engine::Log& log) {
  if (auto c = Read(prefs)) return *c;
  log.Warning("stepper calibration (PW_Offset, PW_Scale) is unreadable or out of range; using the raw reading "
              "until the device is calibrated again");
  return PW_Calibration{};
}

std::string PW_Calibration::DecimalText(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool PW_Calibration::Store(engine::Prefs& prefs) const {
  // Infinity or NaN would be written as text that Read then refuses.
  if (!std::isfinite(x_offset) || !std::isfinite(x_scale)) return false;
  return prefs.SetStrings({{kOffsetKey, DecimalText(x_offset)}, {kScaleKey, DecimalText(x_scale)}});
}
