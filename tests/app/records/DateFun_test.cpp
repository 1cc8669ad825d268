// Periods around a fixed clock in fixed zones: Mondays and Sundays, January, a daylight-saving week, a clock at
// 23:30 UTC that is already the next day locally, and boundaries that chain without gap or overlap.
#include <gtest/gtest.h>

#include "app/records/DateFun.h"
#include "app/records/FixedCalendar.h"
#include "engine/Log.h"
#include "app/records/RecordsTestSupport.h"

using recordstest::At;
using recordstest::Utc;

namespace {

// x counts weeks from the one containing nowUtc: 0 is that week, -1 the one before. The start and
// end are both part of the week and are written in UTC, while the title names local days.
struct WeekCase {
  const char* what;
  const char* zone;
  const char* nowUtc;
  int x;
  const char* startUtc;
  const char* endUtc;
  const char* title;
};

// Berlin is one hour ahead of UTC in winter, so local midnight on Monday 4 March is 23:00 UTC on
// the 3rd. In the week of 25 March the start is at +1 and the end at +2, so it lasts 167 hours,
// not 168; adding seven fixed days of 24 hours to the start would miss the end by an hour.
const WeekCase kWeeks[] = {
    {"Monday: from today", "Europe/Berlin", "2024-03-04 09:00:00.000", 0, "2024-03-03 23:00:00.000",
     "2024-03-10 22:59:59.999", "3M 4D~3M 10D"},
    {"Sunday: the week that contains today", "Europe/Berlin", "2024-03-10 11:00:00.000", 0, "2024-03-03 23:00:00.000",
     "2024-03-10 22:59:59.999", "3M 4D~3M 10D"},
    {"Sunday, next week begins tomorrow", "Europe/Berlin", "2024-03-10 11:00:00.000", 1, "2024-03-10 23:00:00.000",
     "2024-03-17 22:59:59.999", "3M 11D~3M 17D"},
    {"23:30 UTC on Sunday is Monday in Berlin", "Europe/Berlin", "2024-03-10 23:30:00.000", 0,
     "2024-03-10 23:00:00.000", "2024-03-17 22:59:59.999", "3M 11D~3M 17D"},
    {"23:30 UTC on Sunday is Monday in Shanghai", "Asia/Shanghai", "2024-03-10 23:30:00.000", 0,
     "2024-03-10 16:00:00.000", "2024-03-17 15:59:59.999", "3M 11D~3M 17D"},
    {"summer time starts on the week's Sunday: it ends at its own midnight", "Europe/Berlin",
     "2024-03-27 12:00:00.000", 0, "2024-03-24 23:00:00.000", "2024-03-31 21:59:59.999", "3M 25D~3M 31D"},
    {"summer time ends within the week", "Europe/Berlin", "2024-10-28 12:00:00.000", -1, "2024-10-20 22:00:00.000",
     "2024-10-27 22:59:59.999", "10M 21D~10M 27D"},
    {"west of UTC, a week across the year end", "America/New_York", "2025-01-01 03:00:00.000", 0,
     "2024-12-30 05:00:00.000", "2025-01-06 04:59:59.999", "12M 30D~1M 5D"},
};

TEST(DateFunWeek, StartsMondayAtLocalMidnightAndEndsOneMillisecondBeforeTheNext) {
  for (const auto& c : kWeeks) {
    SCOPED_TRACE(c.what);
    // Pins both the zone and the clock, so the result does not depend on the machine or the day of
    // the run.
    FixedCalendar cal(c.zone, At(Utc(c.nowUtc)));
    const OutTimestamp w = DateFun(cal).getWeekInfo(c.x);
    EXPECT_EQ(w.startTimestamp, Utc(c.startUtc)) << DateFun::LocalText(cal.Zone(), w.startTimestamp);
    EXPECT_EQ(w.endTimestamp, Utc(c.endUtc)) << DateFun::LocalText(cal.Zone(), w.endTimestamp);
    EXPECT_EQ(w.title, c.title);
  }
}

// Sunday is the last day of its week. Counting it as the first would move week 0 to 11 March and
// make -1 the week that holds today.
TEST(DateFunWeek, OnSundayThePreviousWeekIsTheOneBeforeTodays) {
  FixedCalendar cal("Europe/Berlin", At(Utc("2024-03-10 11:00:00.000")));
  const int64_t now = Utc("2024-03-10 11:00:00.000");
  const auto w0 = DateFun(cal).getWeekInfo(0);
  const auto prev = DateFun(cal).getWeekInfo(-1);
  EXPECT_TRUE(now >= w0.startTimestamp && now <= w0.endTimestamp);
  EXPECT_EQ(prev.title, "2M 26D~3M 3D");
}

// The same columns as the week table, but x counts months or years, depending on the table.
struct PeriodCase {
  const char* what;
  const char* zone;
  const char* nowUtc;
  int x;
  const char* startUtc;
  const char* endUtc;
  const char* title;
};

// Going back must carry into the year: thirteen months before March 2024 is February 2023. March
// 2024 starts at offset +1 and ends at +2.
const PeriodCase kMonths[] = {
    {"January, one back: December of the year before", "Europe/Berlin", "2025-01-15 12:00:00.000", -1,
     "2024-11-30 23:00:00.000", "2024-12-31 22:59:59.999", "2024Y 12M"},
    {"a 30-day month ends 1 ms before the 1st of the next", "Europe/Berlin", "2024-04-10 12:00:00.000", 0,
     "2024-03-31 22:00:00.000", "2024-04-30 21:59:59.999", "2024Y 4M"},
    {"March starts in winter time and ends in summer time", "Europe/Berlin", "2024-03-15 12:00:00.000", 0,
     "2024-02-29 23:00:00.000", "2024-03-31 21:59:59.999", "2024Y 3M"},
    {"23:30 UTC on the last day is already next month in Shanghai", "Asia/Shanghai", "2024-03-31 23:30:00.000", 0,
     "2024-03-31 16:00:00.000", "2024-04-30 15:59:59.999", "2024Y 4M"},
    {"thirteen months back", "Europe/Berlin", "2024-03-15 12:00:00.000", -13, "2023-01-31 23:00:00.000",
     "2023-02-28 22:59:59.999", "2023Y 2M"},
};

TEST(DateFunMonth, LocalMidnightsWithEachInstantsOwnOffset) {
  for (const auto& c : kMonths) {
    SCOPED_TRACE(c.what);
    FixedCalendar cal(c.zone, At(Utc(c.nowUtc)));
    const OutTimestamp m = DateFun(cal).getMonthInfo(c.x);
    EXPECT_EQ(m.startTimestamp, Utc(c.startUtc)) << DateFun::LocalText(cal.Zone(), m.startTimestamp);
    EXPECT_EQ(m.endTimestamp, Utc(c.endUtc)) << DateFun::LocalText(cal.Zone(), m.endTimestamp);
    EXPECT_EQ(m.title, c.title);
  }
}

// The clock stands in July at offset +2, but 1 January lies at +1. Using the current offset for
// the start would give 22:00 UTC instead of 23:00.
const PeriodCase kYears[] = {
    {"in summer the year still starts at winter-time midnight", "Europe/Berlin", "2024-07-01 12:00:00.000", 0,
     "2023-12-31 23:00:00.000", "2024-12-31 22:59:59.999", "2024Y"},
    {"next year", "Europe/Berlin", "2024-07-01 12:00:00.000", 1, "2024-12-31 23:00:00.000",
     "2025-12-31 22:59:59.999", "2025Y"},
    {"23:30 UTC on 31 December is next year in Berlin", "Europe/Berlin", "2024-12-31 23:30:00.000", 0,
     "2024-12-31 23:00:00.000", "2025-12-31 22:59:59.999", "2025Y"},
};

TEST(DateFunYear, StartsAtLocalMidnightOfJanuaryFirstAndLogsItsBounds) {
  for (const auto& c : kYears) {
    SCOPED_TRACE(c.what);
    FixedCalendar cal(c.zone, At(Utc(c.nowUtc)));
    engine::Log log;
    // Must come before getYearInfo, so that the lines it writes are there for the Contains checks.
    log.Capture();
    const OutTimestamp y = DateFun(cal, &log).getYearInfo(c.x);
    EXPECT_EQ(y.startTimestamp, Utc(c.startUtc));
    EXPECT_EQ(y.endTimestamp, Utc(c.endUtc));
    EXPECT_EQ(y.title, c.title);
    EXPECT_TRUE(log.Contains("年初：" + DateFun::LocalText(cal.Zone(), y.startTimestamp)));
    EXPECT_TRUE(log.Contains("年末：")) << "end logged";
    EXPECT_TRUE(log.Contains(c.title));
  }
}

// The end is inclusive to the millisecond, so end + 1 has to be the next start. Sydney changes its
// clocks in the opposite seasons to Berlin and New York, and Shanghai keeps one offset through
// these years.
TEST(DateFun, ConsecutivePeriodsChainWithoutGapOrOverlapThroughDaylightSavingChanges) {
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Shanghai", "Australia/Sydney"}) {
    SCOPED_TRACE(zone);
    FixedCalendar cal(zone, At(Utc("2024-06-15 12:00:00.000")));
    const DateFun f(cal);
    // Sixty steps each way cover more than a year of weeks and five years of months, so several
    // clock changes in each direction are crossed.
    for (int x = -60; x < 60; ++x) {
      ASSERT_EQ(f.getWeekInfo(x).endTimestamp + 1, f.getWeekInfo(x + 1).startTimestamp) << "week " << x;
      ASSERT_EQ(f.getMonthInfo(x).endTimestamp + 1, f.getMonthInfo(x + 1).startTimestamp) << "month " << x;
      const auto day = DateFun::LocalDay(cal.Zone(), f.getWeekInfo(x).startTimestamp);
      ASSERT_EQ(date::weekday(day), date::Monday);
      // Position 11 is just after the date and its blank, which leaves the time of day.
      ASSERT_EQ(DateFun::LocalText(cal.Zone(), f.getWeekInfo(x).startTimestamp).substr(11), "00:00:00.000");
    }
    for (int x = -5; x < 5; ++x)
      ASSERT_EQ(f.getYearInfo(x).endTimestamp + 1, f.getYearInfo(x + 1).startTimestamp) << "year " << x;
  }
}

TEST(DateFun, AMidnightThatTheZoneSkipsStartsAtTheFirstInstantAfterTheGap) {
  // Havana moves its clocks from 00:00 to 01:00 on 10 March 2024.
  const auto& havana = RecordsCalendar::ZoneOrUtc("America/Havana");
  // ZoneOrUtc falls back to UTC for an unknown name, so this separates a missing zone entry from a
  // wrong midnight.
  ASSERT_EQ(havana.name(), "America/Havana");
  // 00:00 does not exist on that day. Havana is at UTC-5 before the change, so the gap begins at
  // 05:00 UTC, and that same instant reads 01:00 on the local clock.
  EXPECT_EQ(DateFun::LocalMidnightMs(havana, date::local_days(date::year(2024) / 3 / 10)),
            Utc("2024-03-10 05:00:00.000"));
}

TEST(DateFun, AMidnightThatOccursTwiceStartsTheDayAtTheEarlierOne) {
  // Havana moves its clocks back from 01:00 to 00:00 on Sunday 3 November 2024: 00:00 comes at 04:00 UTC
  // (summer time) and again at 05:00 UTC.
  const auto& havana = RecordsCalendar::ZoneOrUtc("America/Havana");
  ASSERT_EQ(havana.name(), "America/Havana");
  const auto sunday = date::local_days(date::year(2024) / 11 / 3);
  EXPECT_EQ(DateFun::LocalMidnightMs(havana, sunday), Utc("2024-11-03 04:00:00.000"));
  EXPECT_EQ(DateFun::LocalDay(havana, Utc("2024-11-03 03:59:59.999")), sunday - date::days(1));
  for (const char* repeated : {"2024-11-03 04:30:00.000", "2024-11-03 05:30:00.000"})
    EXPECT_EQ(DateFun::LocalDay(havana, Utc(repeated)), sunday) << repeated << " is half past midnight twice";

  // The week that ends that Sunday is an hour longer, and the next starts where it ends.
  FixedCalendar cal("America/Havana", At(Utc("2024-11-03 12:00:00.000")));
  const DateFun f(cal);
  const auto week = f.getWeekInfo(0);
  EXPECT_EQ(week.startTimestamp, Utc("2024-10-28 04:00:00.000"));
  EXPECT_EQ(week.endTimestamp, Utc("2024-11-04 05:00:00.000") - 1);
  EXPECT_EQ(week.endTimestamp + 1, f.getWeekInfo(1).startTimestamp);
  EXPECT_EQ(week.title, "10M 28D~11M 3D");
}

// The extreme offsets would run out of the calendar's year range if simply added. They are held at
// kMaxYears either way, so the titles match those at the limit and each period still has its start
// before its end.
TEST(DateFun, OffsetsFarOutAreHeldInsideTheCalendar) {
  FixedCalendar cal("Europe/Berlin", At(Utc("2024-06-15 12:00:00.000")));
  const DateFun f(cal);
  for (int x : {INT32_MIN, INT32_MAX}) {
    const auto w = f.getWeekInfo(x);
    const auto m = f.getMonthInfo(x);
    const auto y = f.getYearInfo(x);
    EXPECT_LT(w.startTimestamp, w.endTimestamp);
    EXPECT_LT(m.startTimestamp, m.endTimestamp);
    EXPECT_LT(y.startTimestamp, y.endTimestamp);
    EXPECT_EQ(f.getYearInfo(x).title, f.getYearInfo(x > 0 ? DateFun::kMaxYears : -DateFun::kMaxYears).title);
  }
}

// 1 January 1970 was a Thursday, so its week began on Monday 29 December 1969. Starting at exactly
// 00:00 UTC shows the fallback zone, and the start is a negative timestamp.
TEST(RecordsCalendar, AnUnknownZoneNameFallsBackToUtc) {
  FixedCalendar cal("Nowhere/Atlantis", At(0));
  EXPECT_EQ(DateFun(cal).getWeekInfo(0).startTimestamp, Utc("1969-12-29 00:00:00.000"));
}

}  // namespace
