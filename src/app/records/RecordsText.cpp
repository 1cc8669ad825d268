/*
 * Turns figures, periods and mode words into the panel's texts. The words and format patterns are
 * read from UI_Language on each call, so texts made after a language change use the new language
 * while strings already returned stay as they were. Lists such as the month names are stored as
 * one comma-separated text, which SplitList cuts up for both the axis captions and the period
 * title.
 */
#include "app/records/RecordsText.h"

#include "app/language/UI_Language.h"
#include "engine/ui/Charts.h"

using engine::FormatFixed;

namespace records {

CountTexts FormatCounts(const ScoreData& sum, const ScoreData& mean, const std::string& timeRange) {
  const std::string& T = UI_Language::Time;
  const std::string& S = UI_Language::Sport;
  const std::string& G = UI_Language::Score;
  CountTexts t;
  const bool week = timeRange == E_TimeRange::week, month = timeRange == E_TimeRange::month;
  if (week) {
    // The time arrives in seconds: a sum of 5400 reads 5400 / 60 = "90.00m" for a week, but 5400 /
    // 3600 = "1.5h" for a month or a year.
    t.sumTime = T + ":" + FormatFixed(sum.sportTime / 60.f, 2) + "m";
    t.meanTime = T + ":" + FormatFixed(mean.sportTime / 60.f, 2) + "m/D";
  } else if (month) {
    t.sumTime = T + ":" + FormatFixed(sum.sportTime / 3600.f, 1) + "h";
    t.meanTime = T + ":" + FormatFixed(mean.sportTime / 60.f, 1) + "m/D";
  } else {
    t.sumTime = T + ":" + FormatFixed(sum.sportTime / 3600.f, 1) + "h";
    t.meanTime = T + ":" + FormatFixed(mean.sportTime / 3600.f, 1) + "h/M";
  }
  const char* per = week || month ? "/D" : "/M";
  t.sumSport = S + ":" + FormatFixed(sum.sportData, 1);
  t.sumScore = G + ":" + FormatFixed(sum.gameData, 1);
  t.meanSport = S + ":" + FormatFixed(mean.sportData, 1) + per;
  t.meanScore = G + ":" + FormatFixed(mean.gameData, 1) + per;
  return t;
}

CountTexts EmptyCounts() {
  CountTexts t;
  t.sumTime = t.meanTime = UI_Language::Time + ":-";
  t.sumSport = t.meanSport = UI_Language::Sport + ":-";
  t.sumScore = t.meanScore = UI_Language::Score + ":-";
  return t;
}

// Empty parts are kept so that positions still match weekdays or months: "a,,b" gives three
// entries, and an empty text gives one empty entry.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    out.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

std::vector<std::string> AxisCaptions(int buckets) {
  std::vector<std::string> out;
  if (buckets == ScoreDataGroup::kWeekBuckets) out = SplitList(UI_Language::RecordsWeekdays);
  else if (buckets == ScoreDataGroup::kYearBuckets) out = SplitList(UI_Language::RecordsMonths);
  else
    for (int d = 1; d <= buckets; ++d) out.push_back(d == 1 || d % 5 == 0 ? std::to_string(d) : "");
  // Pads or cuts a language list of the wrong length, so the result has exactly one caption per
  // bucket; a negative count gives none.
  out.resize(static_cast<size_t>(buckets > 0 ? buckets : 0));
  return out;
}

namespace {
std::string Fill(std::string format, const date::year_month_day& ymd) {
  const auto months = SplitList(UI_Language::RecordsMonths);
  const unsigned m = unsigned(ymd.month());
  // A month beyond the end of the language's list is shown as its number.
  const std::string monthName = m >= 1 && m <= months.size() ? months[m - 1] : std::to_string(m);
  auto put = [&](const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains its own key cannot
    // cause an endless loop.
    for (size_t at = format.find(key); at != std::string::npos; at = format.find(key, at + value.size()))
      format.replace(at, key.size(), value);
  };
  put("%Y", std::to_string(int(ymd.year())));
  put("%M", monthName);
  put("%D", std::to_string(unsigned(ymd.day())));
  return format;
}
}  // namespace

std::string PeriodTitle(const OutTimestamp& period, const std::string& timeRange, const date::time_zone& zone) {
  const date::year_month_day first(DateFun::LocalDay(zone, period.startTimestamp));
  if (timeRange == E_TimeRange::week) {
    // The period ends 1 ms before the next Monday, so its local day is the Sunday that closes the
    // week.
    const date::year_month_day last(DateFun::LocalDay(zone, period.endTimestamp));
    return Fill(UI_Language::RecordsDateFormat, first) + " ~ " + Fill(UI_Language::RecordsDateFormat, last);
  }
  if (timeRange == E_TimeRange::month) return Fill(UI_Language::RecordsMonthFormat, first);
  return Fill(UI_Language::RecordsYearFormat, first);
}

// The comparison is exact, including upper and lower case.
std::string ModeName(const std::string& mode) {
  if (mode == "Stepper") return UI_Language::RecordsModeStepper;
  if (mode == "HandGrip") return UI_Language::RecordsModeHandGrip;
  if (mode == "Keyboard_Run") return UI_Language::RecordsModeRun;
  if (mode == "Keyboard_Ride") return UI_Language::RecordsModeRide;
  if (mode == "JumpJump") return UI_Language::RecordsModeJump;
  return mode;
}

}  // namespace records
