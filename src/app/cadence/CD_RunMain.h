#pragma once
// The live run screen: one step for every change of the device's step counter (jump data, index 2), the
// exercise time and the distance at 0.8 m a step.
#include <cstdint>

#include "app/cadence/CD_SportMain.h"

class CD_RunMain : public CD_SportMain {
 public:
  static constexpr float kMetresPerStep = 0.8f;
  CD_RunMain() : CD_SportMain("Run", "CD_RunMain", "Jump", "steps", kMetresPerStep) {}

  int32_t fall_last = 0;
  // Starts at -1: the first change after the screen opens only brings the count in step with the device.
  int32_t run_count = -1;
  float run_time = 0;

 protected:
  bool Count() override;
  // Never below 0, so the -1 of the start is never shown.
  int ShownCount() const override { return run_count < 0 ? 0 : run_count; }
  float SportSeconds() const override { return run_time; }
  void AddSportSeconds(float dt) override { run_time += dt; }
  void ClearStoredScore() override;
};
