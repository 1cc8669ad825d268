#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Charts.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// A chart whose plot is 450 units high and 700 wide: the records panel's bar row.
struct ChartFixture : ::testing::Test {
  ChartFixture() {
    scene.SetScreenSize(1280, 720);
    canvas.AddComponent<RectTransform>().Stretch();
    canvas.AddComponent<Canvas>();
    GameObject& o = canvas.AddChild("ScoreLadder");
    o.AddComponent<RectTransform>().SetFixed({0, 0}, {100, 50}, {56 + 700, 30 + 450 + 30});
    bars = &o.AddComponent<BarChart>();
    line = &o.AddComponent<LineChart>();
  }
  Scene scene;
  GameObject& canvas = scene.CreateObject("Canvas");
  BarChart* bars = nullptr;
  LineChart* line = nullptr;
};

}  // namespace

TEST_F(ChartFixture, BarHeightsAndCaptionsFromASmallDataSet) {
  struct Case {
    std::vector<float> values;
    std::vector<std::string> grid;  // captions of grid lines 1..3
    std::vector<float> heights;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {
           Case{{2.5f, 1, 0}, {"1", "2", "3"}, {375, 150, 0}},
           Case{{10, 4, 8, 2}, {"4", "8", "12"}, {375, 150, 300, 75}},
           Case{{0, 0, 0, 0, 0, 0, 0}, {"1", "2", "3"}, {0, 0, 0, 0, 0, 0, 0}},
           Case{{3, 3.01f}, {"2", "4", "6"}, {225, 3.01f * 450 / 6}},
           Case{{-5, nan, 1}, {"1", "2", "3"}, {0, 0, 150}},
       }) {
    SCOPED_TRACE(c.values.size());
    bars->values = c.values;
    ASSERT_FLOAT_EQ(bars->PlotRect().height, 450);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(bars->GridCaption(k), c.grid[k - 1]);
    EXPECT_FLOAT_EQ(bars->GridLineY(3), 50 + 30 + 450) << "the top grid line is the plot's top";
    for (size_t i = 0; i < c.values.size(); ++i) {
      const Rect r = bars->BarRect(static_cast<int>(i));
      EXPECT_NEAR(r.height, c.heights[i], 1e-3) << i;
      EXPECT_FLOAT_EQ(r.y, 80) << "bars stand on the axis";
    }
  }
}

TEST_F(ChartFixture, BarsShareThePlotInOrderWithTheirLabels) {
  bars->values = {30, 0, 60, 0, 0, 0, 12.345f};
  for (const char* day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) bars->labels.emplace_back(day);
  bars->unit = "m";
  EXPECT_EQ(bars->ValueLabel(0), "30.0");
  EXPECT_EQ(bars->ValueLabel(6), "12.3");
  bars->valueDecimals = 2;
  EXPECT_EQ(bars->ValueLabel(6), "12.35");
  bars->valueDecimals = -1;
  EXPECT_EQ(bars->ValueLabel(6), "");
  EXPECT_EQ(bars->LabelOf(6), "Sat");
  EXPECT_EQ(bars->LabelOf(7), "") << "beyond the captions";
  EXPECT_EQ(bars->GridCaption(3), "60");
  EXPECT_FLOAT_EQ(bars->BarRect(2).height, 450);
  const float slot = 700 / 7.f;
  for (int i = 0; i < 7; ++i) {
    const Rect r = bars->BarRect(i);
    EXPECT_NEAR(r.x + r.width / 2, 156 + slot * (i + 0.5f), 1e-3) << i;
    EXPECT_NEAR(r.width, slot * 0.6f, 1e-3);
  }
  EXPECT_EQ(bars->BarRect(7), Rect{}) << "no bar past the values";
  bars->step = 100;  // a set step: values over the top are held at the top
  bars->values = {450};
  EXPECT_FLOAT_EQ(bars->BarRect(0).height, 450);
  EXPECT_EQ(bars->GridCaption(1), "100");
}

TEST_F(ChartFixture, LinePointsUseTheSameScale) {
  line->values = {0, 2.5f, 10};
  const Vec2 p0 = line->PointAt(0), p2 = line->PointAt(2);
  EXPECT_FLOAT_EQ(p0.y, 80);
  EXPECT_FLOAT_EQ(p2.y, 80 + 375);
  EXPECT_NEAR(p2.x - p0.x, 2 * 700 / 3.f, 1e-3);
  EXPECT_EQ(FormatFixed(-0.04f, 1), "0.0");
  EXPECT_EQ(FormatFixed(2.0f, 2), "2.00");
}

TEST_F(ChartFixture, ProgressBarFillsInProportionInEachDirection) {
  GameObject& o = canvas.AddChild("Progress");
  o.AddComponent<RectTransform>().SetFixed({0, 0}, {100, 100}, {200, 20});
  auto& p = o.AddComponent<ProgressBar>();
  p.minValue = 10;
  p.maxValue = 20;
  p.value = 12.5f;
  EXPECT_FLOAT_EQ(p.Fraction(), 0.25f);
  EXPECT_EQ(p.FillRect(), (Rect{100, 100, 50, 20}));
  p.direction = ProgressBar::Direction::RightToLeft;
  EXPECT_EQ(p.FillRect(), (Rect{250, 100, 50, 20}));
  p.direction = ProgressBar::Direction::TopToBottom;
  EXPECT_EQ(p.FillRect(), (Rect{100, 115, 200, 5}));
  for (float v : {-100.f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    p.value = v;
    EXPECT_GE(p.Fraction(), 0);
    EXPECT_LE(p.Fraction(), 1);
  }
  p.maxValue = p.minValue;
  p.value = 10;
  EXPECT_FLOAT_EQ(p.Fraction(), 0) << "an empty range";
}
