/*
 * Turns a list of timed exercise records into a row of per-day or per-month sums, then reduces
 * that row to a total and a mean. DataGroup chooses the period kind, and the three group methods
 * hand their kind and bucket count to one shared loop, which asks BucketIndex where each record
 * belongs. The time zone is passed down all the way, so the caller decides on which local day a
 * record falls. Nothing is kept between calls.
 */
#include "app/records/ScoreDataGroup.h"

#include "engine/ui/Charts.h"

namespace {
// 0001-01-01 and 9999-12-31 23:59:59.999 UTC: the calendar arithmetic is exact inside, and no real record is
// outside.
constexpr int64_t kFirstMs = -62135596800000;
constexpr int64_t kLastMs = 253402300799999;
}  // namespace

float ScoreData::Get(const std::string& type) const {
  if (type == E_SportDataType::sportTime) return sportTime;
  if (type == E_SportDataType::sportData) return sportData;
  return gameData;
}

std::string ScoreData::ToText() const {
  return "{sportTime:" + engine::FormatFixed(sportTime, 1) + ",sportData:" + engine::FormatFixed(sportData, 1) +
         ",gameData:" + engine::FormatFixed(gameData, 1) + "}";
}

// An unknown word counts as a year, as it does in BucketIndex and DataGroup, so count and index
// agree for the same word.
int ScoreDataGroup::BucketCount(const std::string& timeRange) {
  if (timeRange == E_TimeRange::week) return kWeekBuckets;
  if (timeRange == E_TimeRange::month) return kMonthBuckets;
  return kYearBuckets;
}

int ScoreDataGroup::BucketIndex(int64_t createTime, const std::string& timeRange, const date::time_zone& zone) {
  if (createTime < kFirstMs || createTime > kLastMs) return -1;
  const date::local_days day = DateFun::LocalDay(zone, createTime);
  // c_encoding gives Sunday as 0, and the shift makes Monday 0: Wednesday is (3 + 6) % 7 = 2,
  // Sunday (0 + 6) % 7 = 6.
  if (timeRange == E_TimeRange::week) return int((date::weekday(day).c_encoding() + 6) % 7);
  const date::year_month_day ymd(day);
  if (timeRange == E_TimeRange::month) return int(unsigned(ymd.day())) - 1;
  // The year plays no part here, nor does the month in the branch above, so records of different
  // periods would share buckets. Callers narrow the list to one period first.
  return int(unsigned(ymd.month())) - 1;
}

std::vector<ScoreData> ScoreDataGroup::DataGroup(const std::vector<CloudSportData>& data, const std::string& timeRange,
                                                 const date::time_zone& zone) const {
  if (timeRange == E_TimeRange::week) return WeekGroup(data, zone);
  if (timeRange == E_TimeRange::month) return MonthGroup(data, zone);
  return YearGroup(data, zone);
}

namespace {
std::vector<ScoreData> Group(const std::vector<CloudSportData>& data, const char* kind, int count,
                             const date::time_zone& zone) {
  std::vector<ScoreData> buckets(static_cast<size_t>(count));
  for (const auto& r : data) {
    const int i = ScoreDataGroup::BucketIndex(r.createTime, kind, zone);
    // A record without a bucket is left out, and the others still count.
    if (i < 0 || i >= count) continue;
    buckets[i].gameData += static_cast<float>(r.gameData);
    buckets[i].sportData += static_cast<float>(r.sportData);
    buckets[i].sportTime += static_cast<float>(r.sportTime);
  }
  return buckets;
}
}  // namespace

std::vector<ScoreData> ScoreDataGroup::WeekGroup(const std::vector<CloudSportData>& data,
                                                 const date::time_zone& zone) const {
  return Group(data, E_TimeRange::week, kWeekBuckets, zone);
}
std::vector<ScoreData> ScoreDataGroup::MonthGroup(const std::vector<CloudSportData>& data,
                                                  const date::time_zone& zone) const {
  return Group(data, E_TimeRange::month, kMonthBuckets, zone);
}
std::vector<ScoreData> ScoreDataGroup::YearGroup(const std::vector<CloudSportData>& data,
                                                 const date::time_zone& zone) const {
  return Group(data, E_TimeRange::year, kYearBuckets, zone);
}

std::pair<ScoreData, ScoreData> ScoreDataGroup::DataCount(const std::vector<ScoreData>& buckets) const {
  ScoreData sum, active, mean;
  int n = 0;
  for (const auto& b : buckets) {
    sum.sportTime += b.sportTime;
    sum.sportData += b.sportData;
    sum.gameData += b.gameData;
    // Exercise time alone decides whether a bucket is active; a score without time enters the sum
    // but not the mean. Times of 60, 0 and 120 give a sum of 180 and a mean of 180 / 2 = 90.
    if (b.sportTime > 0) {
      active.sportTime += b.sportTime;
      active.sportData += b.sportData;
      active.gameData += b.gameData;
      ++n;
    }
  }
  if (n > 0) {
    const float r = 1.f / static_cast<float>(n);
    mean.sportTime = active.sportTime * r;
    mean.sportData = active.sportData * r;
    mean.gameData = active.gameData * r;
  }
  return {sum, mean};
}
