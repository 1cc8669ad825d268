// Buckets on the local clock (Monday first for a week), and totals over every bucket with means per active day.
#include <gtest/gtest.h>

#include <limits>

#include "app/records/ScoreDataGroup.h"
#include "app/records/RecordsTestSupport.h"

using recordstest::Utc;

namespace {

CloudSportData Rec(int64_t createTime, int32_t seconds, int32_t count = 0, int32_t score = 0) {
  CloudSportData r;
  r.createTime = createTime;
  r.sportTime = seconds;
  r.sportData = count;
  r.gameData = score;
  return r;
}

// The instant is written in UTC and the zone decides the bucket, counted from 0. 2024-03-10 23:30
// UTC is Monday 00:30 in Berlin, bucket 0, but Sunday 19:30 in New York, bucket 6.
struct BucketCase {
  const char* what;
  const char* zone;
  const char* createUtc;
  const char* range;
  int bucket;
};

const BucketCase kBuckets[] = {
    {"23:30 UTC on Sunday is Monday 00:30 in Berlin: the week's first bucket", "Europe/Berlin",
     "2024-03-10 23:30:00.000", "week", 0},
    {"Sunday noon in Berlin: the week's last bucket", "Europe/Berlin", "2024-03-10 11:00:00.000", "week", 6},
    {"23:30 UTC on Sunday in New York is still Sunday", "America/New_York", "2024-03-10 23:30:00.000", "week", 6},
    {"05:00 on the 1st in Shanghai is the 1st, not the 31st", "Asia/Shanghai", "2024-03-31 21:00:00.000", "month",
     0},
    {"the 31st", "Asia/Shanghai", "2024-03-31 12:00:00.000", "month", 30},
    {"00:30 on 1 January in Berlin is January", "Europe/Berlin", "2024-12-31 23:30:00.000", "year", 0},
    {"December", "Europe/Berlin", "2024-12-31 22:30:00.000", "year", 11},
    {"any other word counts as a year", "Europe/Berlin", "2024-06-15 12:00:00.000", "decade", 5},
};

TEST(ScoreDataGroup, RecordsGoToTheBucketOfTheirLocalDayOrMonth) {
  const ScoreDataGroup g;
  for (const auto& c : kBuckets) {
    SCOPED_TRACE(c.what);
    const auto& zone = RecordsCalendar::ZoneOrUtc(c.zone);
    // Stops the case if the lookup gave another zone, such as UTC, because the buckets would then
    // be checked against the wrong local day.
    ASSERT_EQ(zone.name(), c.zone);
    const auto buckets = g.DataGroup({Rec(Utc(c.createUtc), 60, 3, 7)}, c.range, zone);
    ASSERT_EQ(static_cast<int>(buckets.size()), ScoreDataGroup::BucketCount(c.range));
    // The other buckets are checked too, so a record counted twice or spilled into a neighbour
    // fails the case.
    for (int i = 0; i < static_cast<int>(buckets.size()); ++i) {
      const ScoreData want = i == c.bucket ? ScoreData{60, 3, 7} : ScoreData{};
      EXPECT_EQ(buckets[i], want) << "bucket " << i;
    }
  }
}

TEST(ScoreDataGroup, RecordsOfOneDayAddUp) {
  const auto& zone = RecordsCalendar::ZoneOrUtc("Europe/Berlin");
  // 5 March 2024 is a Tuesday, bucket 1 counting from Monday: 30 + 45 = 75 seconds, 1 + 10 = 11
  // and 2 + 20 = 22.
  const auto b = ScoreDataGroup().WeekGroup(
      {Rec(Utc("2024-03-05 08:00:00.000"), 30, 1, 2), Rec(Utc("2024-03-05 20:00:00.000"), 45, 10, 20)}, zone);
  EXPECT_EQ(b[1], (ScoreData{75, 11, 22}));  // Tuesday
}

TEST(ScoreDataGroup, AnEmptyListGivesZeroBucketsOfTheRightNumber) {
  const auto& zone = RecordsCalendar::ZoneOrUtc("Europe/Berlin");
  const ScoreDataGroup g;
  EXPECT_EQ(g.DataGroup({}, "week", zone), std::vector<ScoreData>(7));
  EXPECT_EQ(g.DataGroup({}, "month", zone), std::vector<ScoreData>(31));
  EXPECT_EQ(g.DataGroup({}, "year", zone), std::vector<ScoreData>(12));
  // With no active day the mean has nothing to divide by and must come out as zero; a
  // floating-point 0/0 would give NaN, which equals nothing.
  const auto [sum, mean] = g.DataCount(g.DataGroup({}, "week", zone));
  EXPECT_EQ(sum, ScoreData{});
  EXPECT_EQ(mean, ScoreData{});
}

TEST(ScoreDataGroup, TimesNoCalendarCanNameAreLeftOut) {
  const auto& zone = RecordsCalendar::ZoneOrUtc("Europe/Berlin");
  // Both ends of the 64-bit range must be dropped, not clamped into the first or last day.
  const auto b = ScoreDataGroup().MonthGroup(
      {Rec(std::numeric_limits<int64_t>::min(), 10), Rec(std::numeric_limits<int64_t>::max(), 10)}, zone);
  EXPECT_EQ(b, std::vector<ScoreData>(31));
}

TEST(ScoreDataGroup, TheTotalCountsEveryDayAndTheMeanOnlyActiveDays) {
  std::vector<ScoreData> days(7);
  days[0] = {60, 4, 10};
  days[2] = {120, 8, 30};
  days[4] = {0, 5, 100};  // counted and scored, but no time: in the total, not in the mean
  // A day is active when its time is above zero, here days 0 and 2. The means are 180 / 2 = 90, (4
  // + 8) / 2 = 6 and (10 + 30) / 2 = 20; day 4 adds its 5 and 100 to the totals alone.
  const auto [sum, mean] = ScoreDataGroup().DataCount(days);
  EXPECT_EQ(sum, (ScoreData{180, 17, 140}));
  EXPECT_FLOAT_EQ(mean.sportTime, 90);
  EXPECT_FLOAT_EQ(mean.sportData, 6);
  EXPECT_FLOAT_EQ(mean.gameData, 20);
}

}  // namespace
