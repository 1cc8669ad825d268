/*
 * Checks the helpers that turn seconds into a clock text and a count times a length per count into
 * kilometres or whole metres. They are called directly with plain values, so these tests need no
 * scene and no device.
 */
#include "app/cadence/CD_Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/cadence/CD_SaveScore.h"
#include "app/cadence/CD_SportMain.h"

TEST(CadenceText, TimeTextCutsEachPartAndGrowsPastTwoDigitHours) {
  // Parts are cut, not rounded: 3661.9 s is 1 h, 1 min and 1.9 s, so 01:01:01. Negative, NaN and
  // infinite input all read as zero.
  const struct {
    float seconds;
    const char* text;
  } rows[] = {
      {0, "00:00:00"},        {59.7f, "00:00:59"},      {60, "00:01:00"},
      {3600, "01:00:00"},     {3661.9f, "01:01:01"},    {359999, "99:59:59"},
      {360000, "100:00:00"},  {3600000, "1000:00:00"},  {-5, "00:00:00"},
      {std::nanf(""), "00:00:00"}, {std::numeric_limits<float>::infinity(), "00:00:00"},
      {900 * 0.02341f, "00:00:21"},
  };
  for (auto& r : rows) {
    EXPECT_EQ(cadence::TimeSwitch(r.seconds), r.text) << r.seconds;
    // The screens and the save panel show the same text.
    EXPECT_EQ(CD_SportMain::TimeSwitch(r.seconds), r.text);
    EXPECT_EQ(CD_SaveScore::TimeSwitch(r.seconds), r.text);
  }
}

TEST(CadenceText, DistanceInKilometresWithThreeDecimals) {
  EXPECT_EQ(cadence::Kilometres(1250, 0.8f), "1.000");
  // 3 x 4.4 m = 13.2 m, which is 0.0132 km.
  EXPECT_EQ(cadence::Kilometres(3, 4.4f), "0.013");
  EXPECT_EQ(cadence::Kilometres(10, 4.4f), "0.044");
  EXPECT_EQ(cadence::Kilometres(0, 0.8f), "0.000");
  // A count below zero is never shown as a negative distance.
  EXPECT_EQ(cadence::Kilometres(-1, 0.8f), "0.000");
}

TEST(CadenceText, WholeMetresAreCutTowardZero) {
  EXPECT_EQ(cadence::WholeMetres(10, 4.4f), 44);
  EXPECT_EQ(cadence::WholeMetres(1250, 0.8f), 1000);
  EXPECT_EQ(cadence::WholeMetres(7, 0.8f), 5);  // 5.6 m
  EXPECT_EQ(cadence::WholeMetres(-3, 0.8f), 0);
  // The product exceeds int32_t here, so the result stays at the type's maximum instead of
  // overflowing.
  EXPECT_EQ(cadence::WholeMetres(std::numeric_limits<int32_t>::max(), 4.4f), std::numeric_limits<int32_t>::max());
}
