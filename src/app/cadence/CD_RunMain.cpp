#include "app/cadence/CD_RunMain.h"

#include "app/device/BleDeviceControll.h"
#include "app/protocol/BleDataMode.h"

bool CD_RunMain::Count() {
  // A standard foot pod, treadmill or step machine in slot 1 counts its own steps, each one.
  if (const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor; SensorCanPlay(s.Kind(), "Keyboard_Run")) {
    const int32_t n = SensorCount(s.Readings().steps);
    if (n <= 0) return false;
    if (run_count < 0) run_count = 0;
    run_count = run_count > INT32_MAX - n ? INT32_MAX : run_count + n;
    return true;
  }
  const int32_t v = data_mode_1->d_JumpData.JumpData[2];
  if (v == fall_last) return false;
  // Any change is one step, whatever its size or direction (a counter wrap included).
  if (run_count < INT32_MAX) ++run_count;
  fall_last = v;
  return true;
}

void CD_RunMain::ClearStoredScore() { data_mode_1->d_JumpScore.SendData(); }
