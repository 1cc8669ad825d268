/*
 * Tests the static tallies of PW_Score and their sums. A play goes in the order InitOne, set the
 * tallies, AddSum; InitOne clears only the current play, while InitAll clears the sums too. Since
 * the fields are static and outlive a test, the accumulating test begins with InitAll.
 */
#include "app/framework/score/PW_Score.h"

#include <gtest/gtest.h>

namespace {

struct Tallies {
  int32_t count;
  float time;
  int32_t score;
};

// Writes the fields directly, as a game would during a play, and leaves the sums alone.
void Play(Tallies t) {
  PW_Score::SportCount = t.count;
  PW_Score::SportTime = t.time;
  PW_Score::GameScore = t.score;
}

TEST(PW_Score, InitAllZeroesNumbersAndKeepsTheWords) {
  PW_Score::gameType = "PlaneWar";
  PW_Score::sportType = "HandGrip";
  Play({3, 4.5f, 6});
  PW_Score::AddSum();
  PW_Score::InitAll();
  EXPECT_EQ(PW_Score::gameType, "PlaneWar");
  EXPECT_EQ(PW_Score::sportType, "HandGrip");
  EXPECT_EQ(PW_Score::SportCount, 0);
  EXPECT_EQ(PW_Score::SportTime, 0);
  EXPECT_EQ(PW_Score::GameScore, 0);
  EXPECT_EQ(PW_Score::SportCount_sum, 0);
  EXPECT_EQ(PW_Score::SportTime_sum, 0);
  EXPECT_EQ(PW_Score::GameScore_sum, 0);
}

TEST(PW_Score, RunsAccumulateUntilInitAll) {
  PW_Score::InitAll();
  const Tallies runs[] = {{10, 30.5f, 2}, {12, 29.4f, 5}, {0, 0.1f, 0}};
  for (const auto& r : runs) {
    PW_Score::InitOne();
    Play(r);
    PW_Score::AddSum();
  }
  EXPECT_EQ(PW_Score::SportCount, 0);
  EXPECT_EQ(PW_Score::SportCount_sum, 22);
  // 30.5 + 29.4 + 0.1 is 60 only up to float rounding, hence the comparison that allows a few
  // units in the last place.
  EXPECT_FLOAT_EQ(PW_Score::SportTime_sum, 60.0f);
  EXPECT_EQ(PW_Score::GameScore_sum, 7);
  PW_Score::InitOne();
  EXPECT_EQ(PW_Score::SportCount_sum, 22) << "InitOne keeps the sums";
}

}  // namespace
