#include "app/framework/PW_Filter2.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PW_Filter2, WorkedExampleBitForBit) {
  PW_Filter2 f;
  EXPECT_EQ(f.kp, 157.91368f);
  EXPECT_EQ(f.kd, -25.007078f);
  const float expected[3][2] = {{3.1582737f, 0.0631655f}, {4.5374694f, 0.1539149f}, {4.9402609f, 0.2527201f}};
  for (const auto& e : expected) {
    const float y = f.Run(0.02f, 1);
    EXPECT_FLOAT_EQ(f.dy, e[0]);
    EXPECT_FLOAT_EQ(y, e[1]);
    EXPECT_EQ(y, f.y);
  }
}

TEST(PW_Filter2, ApproachesAConstantTargetWithoutOvershoot) {
  PW_Filter2 f;
  float prev = 0;
  for (int i = 0; i < 500; ++i) {
    const float y = f.Run(0.02f, 1);
    EXPECT_LE(y, 1.0f) << "step " << i;
    EXPECT_GE(y, prev) << "monotone, step " << i;
    prev = y;
  }
  EXPECT_NEAR(prev, 1.0f, 1e-3);
}

TEST(PW_Filter2, ZeroDtChangesNothing) {
  PW_Filter2 f;
  f.Run(0.02f, 5);
  const float y = f.y, dy = f.dy;
  EXPECT_EQ(f.Run(0, 100), y);
  EXPECT_EQ(f.dy, dy);
}

TEST(PW_Filter2, FirstRunHasTheTargetsSignAndIsMuchSmaller) {
  for (float x : {3.f, -7.f, 0.25f}) {
    PW_Filter2 f;
    const float y = f.Run(0.02f, x);
    EXPECT_GT(y * x, 0);
    EXPECT_LT(std::fabs(y), std::fabs(x) * 0.1f);
  }
}

TEST(PW_Filter2, BandwidthGainsAndChangeWithoutAJump) {
  struct Case {
    float f, kp, kd;
  };
  for (Case c : {Case{2, 157.91368f, -25.007078f}, Case{5, 986.9605f, -62.517696f}, Case{0.3f, 3.553058f, -3.751062f}}) {
    PW_Filter2 f;
    f.SetBandwidth(c.f);
    EXPECT_FLOAT_EQ(f.kp, c.kp);
    EXPECT_FLOAT_EQ(f.kd, c.kd);
  }
  PW_Filter2 slow, fast;
  for (int i = 0; i < 5; ++i) {
    slow.Run(0.02f, 1);
    fast.Run(0.02f, 1);
  }
  const float y = fast.y, dy = fast.dy;
  fast.SetBandwidth(5);
  EXPECT_EQ(fast.y, y);
  EXPECT_EQ(fast.dy, dy);
  slow.Run(0.02f, 1);
  fast.Run(0.02f, 1);
  EXPECT_GT(fast.y, slow.y) << "a wider bandwidth moves faster from then on";
  EXPECT_LT(fast.y - y, 0.2f) << "no jump";
}
