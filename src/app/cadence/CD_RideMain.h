#pragma once
// The live ride screen: one revolution for every wrap of the crank angle back past pi (forward), minus one for a
// wrap the other way, the exercise time and the distance at 4.4 m a revolution.
#include <cstdint>

#include "app/cadence/CD_SportMain.h"

class CD_RideMain : public CD_SportMain {
 public:
  static constexpr float kMetresPerRevolution = 4.4f;
  static constexpr float kPi = 3.1415927f;
  CD_RideMain() : CD_SportMain("Rider", "CD_RideMain", "Ride", "revolutions", kMetresPerRevolution) {}

  float angle_last = 0;
  int32_t ride_count = 0;
  float ride_time = 0;
  // False until a first reading was taken as angle_last: that frame counts nothing.
  bool primed = false;

 protected:
  bool Count() override;
  // Pedalling backwards at the start never shows a negative count or distance.
  int ShownCount() const override { return ride_count < 0 ? 0 : ride_count; }
  float SportSeconds() const override { return ride_time; }
  void AddSportSeconds(float dt) override { ride_time += dt; }
  void ClearStoredScore() override;
};
