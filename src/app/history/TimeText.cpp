#include "app/history/TimeText.h"

#include <date/date.h>

#include <chrono>
#include <cstdio>
#include <sstream>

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

bool ParseDay(const std::string& text, int32_t offsetSeconds, int64_t& unixMs) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const date::year_month_day ymd{date::year{std::stoi(text.substr(0, 4))},
                                 date::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                                 date::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  if (!ymd.ok()) return false;
  const auto days = date::sys_days{ymd};
  unixMs = (std::chrono::duration_cast<std::chrono::milliseconds>(days.time_since_epoch()).count()) -
           int64_t{offsetSeconds} * 1000;
  return true;
}

}  // namespace history
