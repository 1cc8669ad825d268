#pragma once
// The texts of the records panel: totals and means with their units, axis captions, the period title and
// device names, in the selected interface language.
#include <string>
#include <vector>

#include "app/records/DateFun.h"
#include "app/records/ScoreDataGroup.h"

namespace records {

struct CountTexts {
  std::string sumTime, sumSport, sumScore;
  std::string meanTime, meanSport, meanScore;
};

// Week: minutes with two decimals ("m", "m/D"). Month: total hours "h", mean minutes per active day "m/D".
// Year (any other word): hours "h" and "h/M"; counts and scores per active day "/D" or month "/M".
CountTexts FormatCounts(const ScoreData& sum, const ScoreData& mean, const std::string& timeRange);
// What the totals read when there is nothing to count (not logged in, no device).
CountTexts EmptyCounts();

// Captions under the bars: Monday first for 7, January first for 12, day numbers (every fifth) for 31.
std::vector<std::string> AxisCaptions(int buckets);
// The period in words: "3月4日~3月10日" / "Mar 4 ~ Mar 10", "2024年3月" / "Mar 2024", "2024年" / "2024".
std::string PeriodTitle(const OutTimestamp& period, const std::string& timeRange, const date::time_zone& zone);
// A device mode word as a name ("Stepper" -> "踏步机"); unknown words as they are.
std::string ModeName(const std::string& mode);
// Splits a comma-separated language text.
std::vector<std::string> SplitList(const std::string& text);

}  // namespace records
