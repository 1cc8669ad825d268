#include "app/cadence/CD_RideMain.h"

#include "app/protocol/BleDataMode.h"

bool CD_RideMain::Count() {
  const D_RideData& ride = data_mode_1->d_RideData;
  const float a = ride.angle;
  if (!primed) {
    // Comparing the first reading with 0 would count a start above pi as a backward revolution.
    if (ride.dState == E_dState::Ideal) return false;
    angle_last = a;
    primed = true;
    return false;
  }
  const float d = a - angle_last;
  angle_last = a;
  if (d > kPi) {
    if (ride_count > INT32_MIN) --ride_count;
    return true;
  }
  if (d < -kPi) {
    if (ride_count < INT32_MAX) ++ride_count;
    return true;
  }
  return false;
}

void CD_RideMain::ClearStoredScore() { data_mode_1->d_RiderScore.SendData(); }
