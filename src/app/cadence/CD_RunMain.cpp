#include "app/cadence/CD_RunMain.h"

#include "app/protocol/BleDataMode.h"

bool CD_RunMain::Count() {
  const int32_t v = data_mode_1->d_JumpData.JumpData[2];
  if (v == fall_last) return false;
  // Any change is one step, whatever its size or direction (a counter wrap included).
  if (run_count < INT32_MAX) ++run_count;
  fall_last = v;
  return true;
}

void CD_RunMain::ClearStoredScore() { data_mode_1->d_JumpScore.SendData(); }
