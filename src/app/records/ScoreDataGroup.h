#pragma once
// Sorts exercise records into one bucket per local day (week: Monday first; month: day 1 first) or per local
// month (January first), and works out the totals and the means the records screen prints.
#include <string>
#include <utility>
#include <vector>

#include "wire/CloudRecords.h"
#include "app/records/DateFun.h"

struct ScoreData {
  float sportTime = 0;  // seconds
  float sportData = 0;  // exercise count
  float gameData = 0;   // game score
  // The value named by an E_SportDataType word; the score for any other word.
  float Get(const std::string& sportDataType) const;
  std::string ToText() const;
  bool operator==(const ScoreData&) const = default;
};

class ScoreDataGroup {
 public:
  static constexpr int kWeekBuckets = 7, kMonthBuckets = 31, kYearBuckets = 12;

  // "week" gives WeekGroup, "month" MonthGroup, any other word YearGroup.
  std::vector<ScoreData> DataGroup(const std::vector<CloudSportData>& data, const std::string& timeRange,
                                   const date::time_zone& zone) const;
  std::vector<ScoreData> WeekGroup(const std::vector<CloudSportData>& data, const date::time_zone& zone) const;
  std::vector<ScoreData> MonthGroup(const std::vector<CloudSportData>& data, const date::time_zone& zone) const;
  std::vector<ScoreData> YearGroup(const std::vector<CloudSportData>& data, const date::time_zone& zone) const;
  // Sum over every bucket; Mean per active bucket (one with exercise time), zero when none is.
  std::pair<ScoreData, ScoreData> DataCount(const std::vector<ScoreData>& buckets) const;

  // The bucket of a creation time for the period kind, or -1 for a time outside the years 1..9999.
  static int BucketIndex(int64_t createTime, const std::string& timeRange, const date::time_zone& zone);
  static int BucketCount(const std::string& timeRange);
};
