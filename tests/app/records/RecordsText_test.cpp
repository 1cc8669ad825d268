// The totals and means as printed, in both languages, and the captions under the bars.
#include <gtest/gtest.h>

#include "app/language/UI_Language.h"
#include "app/records/FixedCalendar.h"
#include "app/records/RecordsText.h"
#include "app/records/RecordsTestSupport.h"

namespace {

// The language is state shared by the whole process. Each test starts in English, and TearDown
// selects Chinese again even after a failed check, so a test may switch the language without
// putting it back.
class RecordsText : public ::testing::Test {
 protected:
  void SetUp() override { UI_Language::SelectEnglish(); }
  void TearDown() override { UI_Language::SelectChinese(); }
};

// Builds n buckets and fills only those listed; the rest keep their default. Indexes start at 0,
// must be below n and are not checked.
std::vector<ScoreData> Days(int n, std::initializer_list<std::pair<int, ScoreData>> set) {
  std::vector<ScoreData> d(n);
  for (auto& [i, v] : set) d[i] = v;
  return d;
}

// The mean divides by days with activity, not by the length of the period: 1800 + 1800 s is 60
// minutes, over 2 days gives 30, not 60 / 7. The score follows the same way, 15 / 2 = 7.5.
TEST_F(RecordsText, ThirtyMinutesOnTwoDaysOfAWeek) {
  const auto [sum, mean] = ScoreDataGroup().DataCount(Days(7, {{1, {1800, 40, 12}}, {3, {1800, 20, 3}}}));
  const auto t = records::FormatCounts(sum, mean, "week");
  EXPECT_EQ(t.sumTime, "time:60.00m");
  EXPECT_EQ(t.meanTime, "time:30.00m/D");
  EXPECT_EQ(t.sumSport, "sport:60.0");
  EXPECT_EQ(t.meanSport, "sport:30.0/D");
  EXPECT_EQ(t.sumScore, "score:15.0");
  EXPECT_EQ(t.meanScore, "score:7.5/D");
}

// The same 3600 s now print as 1.0h, while the mean stays in minutes, with one decimal where the
// week has two.
TEST_F(RecordsText, MonthTotalsInHoursAndMeansInMinutesPerDay) {
  const auto [sum, mean] = ScoreDataGroup().DataCount(Days(31, {{0, {1800, 0, 0}}, {20, {1800, 0, 0}}}));
  const auto t = records::FormatCounts(sum, mean, "month");
  EXPECT_EQ(t.sumTime, "time:1.0h");
  EXPECT_EQ(t.meanTime, "time:30.0m/D");
  EXPECT_EQ(t.meanSport, "sport:0.0/D");
}

// With a single active month the mean equals the total, so 7200 s appear as 2.0h on both lines.
TEST_F(RecordsText, YearInHoursPerActiveMonth) {
  const auto [sum, mean] = ScoreDataGroup().DataCount(Days(12, {{4, {7200, 100, 9}}}));
  const auto t = records::FormatCounts(sum, mean, "year");
  EXPECT_EQ(t.sumTime, "time:2.0h");
  EXPECT_EQ(t.meanTime, "time:2.0h/M");
  EXPECT_EQ(t.meanSport, "sport:100.0/M");
  EXPECT_EQ(t.meanScore, "score:9.0/M");
}

// Only the caption changes with the language; numbers and units stay as they are.
TEST_F(RecordsText, ChineseCaptionsLeadTheNumbers) {
  UI_Language::SelectChinese();
  const auto [sum, mean] = ScoreDataGroup().DataCount(Days(7, {{1, {1800, 0, 0}}, {3, {1800, 0, 0}}}));
  const auto t = records::FormatCounts(sum, mean, "week");
  EXPECT_EQ(t.sumTime, "运动时间:60.00m");
  EXPECT_EQ(t.meanTime, "运动时间:30.00m/D");
}

// The bucket count selects the captions: 7 gives weekdays, 12 months and 31 day numbers. Bucket i
// is day i + 1, so index 4 carries "5".
TEST_F(RecordsText, AxisCaptionsFollowTheBucketOrder) {
  EXPECT_EQ(records::AxisCaptions(7), (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  const auto months = records::AxisCaptions(12);
  EXPECT_EQ(months.front(), "Jan");
  EXPECT_EQ(months.back(), "Dec");
  const auto days = records::AxisCaptions(31);
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days[0], "1");
  EXPECT_EQ(days[4], "5");
  EXPECT_EQ(days[29], "30");
  EXPECT_EQ(days[1], "") << "every fifth day, so the captions stay readable in a narrow window";
  // The captions are looked up at each call, so a language switch takes effect at once.
  UI_Language::SelectChinese();
  EXPECT_EQ(records::AxisCaptions(7).front(), "一");
  EXPECT_EQ(records::AxisCaptions(12)[2], "3月");
}

// The zone is needed to turn the start back into a local day: this week starts at 23:00 UTC on 3
// March, which is 4 March in Berlin. The titles stored in the periods are not what is shown here.
TEST_F(RecordsText, PeriodTitlesInBothLanguages) {
  const auto& zone = RecordsCalendar::ZoneOrUtc("Europe/Berlin");
  FixedCalendar cal("Europe/Berlin", recordstest::At(recordstest::Utc("2024-03-06 12:00:00.000")));
  const DateFun f(cal);
  EXPECT_EQ(records::PeriodTitle(f.getWeekInfo(0), "week", zone), "Mar 4 ~ Mar 10");
  EXPECT_EQ(records::PeriodTitle(f.getMonthInfo(0), "month", zone), "Mar 2024");
  EXPECT_EQ(records::PeriodTitle(f.getYearInfo(0), "year", zone), "2024");
  UI_Language::SelectChinese();
  EXPECT_EQ(records::PeriodTitle(f.getWeekInfo(0), "week", zone), "3月4日 ~ 3月10日");
  EXPECT_EQ(records::PeriodTitle(f.getMonthInfo(0), "month", zone), "2024年3月");
  EXPECT_EQ(records::PeriodTitle(f.getYearInfo(0), "year", zone), "2024年");
}

}  // namespace
