#pragma once
// Week, month and year periods around now on the local clock, as millisecond timestamps and a short title.
// Weeks run Monday to Sunday, and "this week" is the one that contains today, Sundays included. Every boundary
// is a local midnight taken with the UTC offset in force at that instant, and a period ends 1 ms before the next
// one starts, so consecutive periods neither overlap nor leave a gap across a daylight-saving change.
#include <cstdint>
#include <string>

#include "app/records/RecordsCalendar.h"

namespace engine {
class Log;
}

struct OutTimestamp {
  std::string title;
  int64_t startTimestamp = 0;
  int64_t endTimestamp = 0;
};

struct E_TimeRange {
  static constexpr const char* week = "week";
  static constexpr const char* month = "month";
  static constexpr const char* year = "year";
};

struct E_SportDataType {
  static constexpr const char* gameData = "gameData";
  static constexpr const char* sportData = "sportData";
  static constexpr const char* sportTime = "sportTime";
};

class DateFun {
 public:
  // Offsets beyond these are held there: the calendar stays inside the years the date library can name.
  static constexpr int kMaxWeeks = 500000, kMaxMonths = 100000, kMaxYears = 8000;

  explicit DateFun(const RecordsCalendar& calendar, engine::Log* log = nullptr) : calendar_(calendar), log_(log) {}

  OutTimestamp getWeekInfo(int xWeeks) const;
  OutTimestamp getMonthInfo(int xMonth) const;
  OutTimestamp getYearInfo(int xYear) const;

  // The first instant of a local day in milliseconds since 1970 (the first instant after a gap when the
  // zone skips midnight that day; the earlier one when midnight occurs twice).
  static int64_t LocalMidnightMs(const date::time_zone& zone, date::local_days day);
  // A timestamp's local date.
  static date::local_days LocalDay(const date::time_zone& zone, int64_t ms);
  // "2024-03-04 00:00:00.000" on the local clock.
  static std::string LocalText(const date::time_zone& zone, int64_t ms);

  const RecordsCalendar& Calendar() const { return calendar_; }

 private:
  void Log(const std::string& text) const;
  const RecordsCalendar& calendar_;
  engine::Log* log_;
};
