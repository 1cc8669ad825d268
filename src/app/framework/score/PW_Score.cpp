/*
 * Keeps the play and its sums apart: AddSum leaves the play's numbers standing until InitOne
 * clears them.
 */
#include "app/framework/score/PW_Score.h"

void PW_Score::InitAll() {
  InitOne();
  SportCount_sum = 0;
  SportTime_sum = 0;
  GameScore_sum = 0;
}

void PW_Score::InitOne() {
  SportCount = 0;
  SportTime = 0;
  GameScore = 0;
}

void PW_Score::AddSum() {
  SportCount_sum += SportCount;
  SportTime_sum += SportTime;
  GameScore_sum += GameScore;
}
