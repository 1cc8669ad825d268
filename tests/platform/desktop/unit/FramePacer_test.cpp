/*
 * Feeds the pacer made-up microsecond timestamps and a target rate, so no display or real clock is
 * involved. An empty result means the engine skips that frame; otherwise the value is the step in
 * seconds.
 */
#include "platform/desktop/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Counts engine ticks over one second of a 60 Hz display for a target rate.
int TicksPerSecond(int target, double* stepSum = nullptr) {
  platform::FramePacer pacer;
  int ticks = 0;
  double sum = 0;
  // Sixty-one timestamps enclose 60 intervals, from 0 to 1'000'000 µs. Frame 0 only starts the
  // pacer: its step is a nominal target interval rather than measured time, so it is left out of
  // both totals.
  for (int frame = 0; frame <= 60; ++frame) {
    const auto step = pacer.OnFrame(static_cast<int64_t>(std::llround(frame * 1e6 / 60)), target);
    if (step && frame > 0) {
      ++ticks;
      sum += *step;
    }
  }
  if (stepSum) *stepSum = sum;
  return ticks;
}

TEST(FramePacer, HonoursTargetsBelowTheDisplayRate) {
  EXPECT_EQ(TicksPerSecond(30), 30);
  EXPECT_EQ(TicksPerSecond(20), 20);
  EXPECT_EQ(TicksPerSecond(60), 60) << "an equal target ticks on every frame";
  EXPECT_EQ(TicksPerSecond(100), 60) << "a higher target ticks on every frame the display gives";
  // A target of zero sets no lower rate, so each of the 60 frames ticks.
  EXPECT_EQ(TicksPerSecond(0), 60);
}

TEST(FramePacer, StepsAddUpToRealTime) {
  for (int target : {20, 30, 60, 100}) {
    double sum = 0;
    TicksPerSecond(target, &sum);
    EXPECT_NEAR(sum, 1.0, 1e-6) << target;
  }
}

TEST(FramePacer, ClampsAStallAndSurvivesAClockGoingBack) {
  platform::FramePacer pacer;
  ASSERT_TRUE(pacer.OnFrame(1'000'000, 60));
  const auto afterStall = pacer.OnFrame(6'000'000, 60);  // five seconds without a frame
  ASSERT_TRUE(afterStall);
  EXPECT_DOUBLE_EQ(*afterStall, platform::FramePacer::kMaxStep);
  const auto back = pacer.OnFrame(2'000'000, 60);
  ASSERT_TRUE(back);
  // Time running backwards gives a step of zero, not a negative one. The pacer then measures from
  // the new time: 2'016'667 - 2'000'000 µs gives the 0.016667 s expected next.
  EXPECT_DOUBLE_EQ(*back, 0);
  const auto next = pacer.OnFrame(2'016'667, 60);
  ASSERT_TRUE(next);
  EXPECT_NEAR(*next, 0.016667, 1e-6);
}

TEST(FramePacer, FirstFrameUsesOneTargetInterval) {
  platform::FramePacer a, b;
  EXPECT_NEAR(*a.OnFrame(123, 100), 0.01, 1e-12);
  EXPECT_NEAR(*b.OnFrame(123, 0), 1.0 / 60, 1e-12);
}

}  // namespace
