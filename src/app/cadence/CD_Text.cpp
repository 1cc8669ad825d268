/*
 * Formats times and distances and computes whole metres from a count, as pure functions without
 * shared state. Unusable input becomes zero rather than an error.
 */
#include "app/cadence/CD_Text.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace cadence {
namespace {
std::string TwoDigits(int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}
}  // namespace

// Takes off hours, then minutes: 3725.9 leaves 125.9 after 1 hour and 5.9 after 2 minutes, giving
// "01:02:05".
std::string TimeSwitch(float totalSeconds) {
  if (!(totalSeconds > 0) || std::isinf(totalSeconds)) totalSeconds = 0;
  const auto hours = static_cast<int64_t>(std::trunc(totalSeconds / 3600));
  const float rest = totalSeconds - static_cast<float>(hours) * 3600;
  const auto minutes = static_cast<int64_t>(std::trunc(rest / 60));
  auto seconds = static_cast<int64_t>(std::trunc(rest - static_cast<float>(minutes) * 60));
  if (seconds < 0) seconds = 0;
  return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

std::string Kilometres(int64_t count, float metresPerCount) {
  if (count < 0) count = 0;
  const float km = static_cast<float>(count) * metresPerCount / 1000;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(km));
  return buf;
}

int32_t WholeMetres(int64_t count, float metresPerCount) {
  const float m = static_cast<float>(count) * metresPerCount;
  if (!(m > 0)) return 0;
  // As a float the int32_t maximum rounds up to 2147483648, so this test catches every product
  // that the cast below could not hold.
  if (m >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(m));
}

}  // namespace cadence
