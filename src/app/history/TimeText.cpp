#include "app/history/TimeText.h"

#include <date/date.h>

#include <chrono>
#include <cstdio>

namespace history {
namespace {

std::string Format(int64_t unixMs, int32_t offsetSeconds, bool utc) {
  using namespace std::chrono;
  const auto local = sys_seconds{floor<seconds>(milliseconds{unixMs})} + seconds{utc ? 0 : offsetSeconds};
  std::string text = date::format("%Y-%m-%dT%H:%M:%S", local);
  if (utc) return text + "Z";
  const int32_t a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', (a / 3600) % 100, (a / 60) % 60);
  return text + buf;
}

}  // namespace

std::string IsoUtc(int64_t unixMs) { return Format(unixMs, 0, true); }
std::string IsoWithOffset(int64_t unixMs, int32_t offsetSeconds) { return Format(unixMs, offsetSeconds, false); }

}  // namespace history
