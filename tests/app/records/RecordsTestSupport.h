#pragma once
// Instants written as UTC text, for tables of fixed clocks and record times.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <date/date.h>

#include "app/records/RecordsCalendar.h"

namespace recordstest {

// "2024-03-10 23:30:00.000" (UTC) in milliseconds since 1970.
inline int64_t Utc(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
    throw std::runtime_error("bad time text " + text);
  const date::sys_days day = date::year(y) / date::month(unsigned(mo)) / date::day(unsigned(d));
  using namespace std::chrono;
  return (duration_cast<milliseconds>(day.time_since_epoch()) + hours(h) + minutes(mi) + seconds(s) +
          milliseconds(ms))
      .count();
}

inline RecordsCalendar::Ms At(int64_t ms) { return RecordsCalendar::Ms(std::chrono::milliseconds(ms)); }

}  // namespace recordstest
