#include "app/cadence/CD_RideMain.h"

#include "app/device/BleDeviceControll.h"
#include "app/protocol/BleDataMode.h"

bool CD_RideMain::Count() {
  // A standard bike sensor in slot 1 counts its own revolutions; the crank angle is ours alone.
  if (const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor; SensorCanPlay(s.Kind(), "Keyboard_Ride")) {
    const int32_t n = SensorCount(s.Readings().revolutions);
    if (n <= 0) return false;
    ride_count = ride_count > INT32_MAX - n ? INT32_MAX : ride_count + n;
    return true;
  }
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
