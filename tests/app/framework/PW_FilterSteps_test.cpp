#include "app/framework/PW_FilterSteps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/framework/PW_Filter2.h"

TEST(PW_FilterSteps, BandwidthFiveAtTheFixedStepIsTheFiltersOwnResult) {
  PW_Filter2 plain, stepped;
  plain.SetBandwidth(5);
  stepped.SetBandwidth(5);
  for (int i = 0; i < 200; ++i) {
    const float target = (i / 25) % 2 ? 3.f : -3.f;
    ASSERT_EQ(pw_filter::RunStable(stepped, 0.02f, target), plain.Run(0.02f, target)) << "step " << i;
    ASSERT_EQ(stepped.dy, plain.dy);
  }
}

TEST(PW_FilterSteps, AFrameTooLongForOneStepIsSubSteppedAndStaysBounded) {
  // Bandwidth 5 at 0.05 s: one plain step per frame diverges; the sub-stepped run settles on the target.
  PW_Filter2 plain, stepped;
  plain.SetBandwidth(5);
  stepped.SetBandwidth(5);
  float p = 0, s = 0;
  for (int i = 0; i < 100; ++i) {
    p = plain.Run(0.05f, 1);
    s = pw_filter::RunStable(stepped, 0.05f, 1);
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LT(std::fabs(s), 2.f) << "frame " << i;
  }
  EXPECT_FALSE(std::fabs(p) < 1e3f) << "the plain step is the unstable one";
  EXPECT_NEAR(s, 1.f, 1e-3f);
  // A 0.05 s frame at bandwidth 5 (a = 1.57) is cut into three equal sub-steps of a = 0.52 each.
  PW_Filter2 a, b;
  a.SetBandwidth(5);
  b.SetBandwidth(5);
  const float viaHelper = pw_filter::RunStable(a, 0.05f, 2);
  const float h = 0.05f / 3;
  b.Run(h, 2);
  b.Run(h, 2);
  EXPECT_EQ(viaHelper, b.Run(h, 2));
}
