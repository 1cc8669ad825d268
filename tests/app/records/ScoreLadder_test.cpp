// The chart's numbers: step, grid captions, bar heights in row units, units, and that the engine's bar chart
// draws with the same scale.
#include <gtest/gtest.h>

#include "app/records/ScorePanelSupport.h"

namespace {

struct ScaleCase {
  std::vector<float> minutes;  // week values as shown (sportTime in minutes)
  float step;
  const char* captions[3];
  int bar;
  float height;
};

const ScaleCase kScales[] = {
    {{2.5f, 1, 0, 0, 0, 0, 0}, 1, {"1", "2", "3"}, 0, 375},
    {{3, 0, 0, 0, 0, 0, 0}, 1, {"1", "2", "3"}, 0, 450},
    {{10, 4, 0, 0, 0, 0, 0}, 4, {"4", "8", "12"}, 0, 375},
    {{10, 4, 0, 0, 0, 0, 0}, 4, {"4", "8", "12"}, 1, 150},
    {{0, 0, 0, 0, 0, 0, 0}, 1, {"1", "2", "3"}, 3, 0},
    {{0, 0, 0, 0, 0, 0, 100}, 34, {"34", "68", "102"}, 6, 100 * 450.f / 102},
};

TEST(ScoreLadder, StepGridCaptionsAndBarHeights) {
  recordstest::PanelScene s;
  s.Open();
  for (const auto& c : kScales) {
    SCOPED_TRACE(c.minutes[0]);
    std::vector<ScoreData> buckets(7);
    for (size_t i = 0; i < 7; ++i) buckets[i].sportTime = c.minutes[i] * 60;
    s.ladder->showData(buckets, "sportTime");
    EXPECT_FLOAT_EQ(s.ladder->Step(), c.step);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(s.ladder->GridCaption(k), c.captions[k - 1]);
      EXPECT_EQ(s.ladder->chart->GridCaption(k), c.captions[k - 1]) << "the chart draws the same grid";
    }
    EXPECT_FLOAT_EQ(s.ladder->Heights()[c.bar], c.height);
    // The chart's own height for the bar is the same share of its plot as the row height is of 450.
    s.scene->Tick(0.016);
    const float plot = s.ladder->chart->PlotRect().height;
    ASSERT_GT(plot, 100);
    EXPECT_NEAR(s.ladder->chart->ValueHeight(s.ladder->Values()[c.bar]) / plot, c.height / 450, 1e-5);
  }
}

TEST(ScoreLadder, UnitsAxesAndBucketCounts) {
  recordstest::PanelScene s;
  s.Open();
  s.ladder->showData(std::vector<ScoreData>(12, ScoreData{3600, 2, 1}), "sportTime");
  EXPECT_EQ(s.ladder->Unit(), "h");
  EXPECT_EQ(s.ladder->ShownAxis(), "X_Axis_12");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 1);
  EXPECT_EQ(s.ladder->chart->labels.front(), "Jan");
  EXPECT_EQ(s.ladder->ChartTitle->text, "time (hours)");
  s.ladder->showData(std::vector<ScoreData>(31, ScoreData{120, 2, 1}), "sportData");
  EXPECT_EQ(s.ladder->Unit(), "");
  EXPECT_EQ(s.ladder->ShownAxis(), "X_Axis_31");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 2);
  s.ladder->showData(std::vector<ScoreData>(7, ScoreData{120, 2, 9}), "gameData");
  EXPECT_EQ(s.ladder->ShownAxis(), "X_Axis_7");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 9);
  EXPECT_EQ(s.ladder->chart->labels.front(), "Mon");
  // Any other number of buckets leaves the chart as it was, axes hidden.
  s.ladder->showData(std::vector<ScoreData>(5), "gameData");
  EXPECT_EQ(s.ladder->ShownAxis(), "");
  EXPECT_FLOAT_EQ(s.ladder->Values()[0], 9);
}

TEST(ScoreLadder, APlaceholderUntilTheFirstData) {
  recordstest::PanelScene s;
  engine::GameObject& o = s.scene->CreateObject("Chart");
  auto& l = o.AddComponent<ScoreLadder>();
  ASSERT_EQ(l.Values().size(), 12u);
  EXPECT_EQ(l.Unit(), "h");
  EXPECT_FLOAT_EQ(l.Step(), 1);
  EXPECT_LT(l.Heights()[11], 1);
}

}  // namespace
