#pragma once
// Offers the scores a cadence device stores: while slot 1 is connected it asks every 0.2 s for the ride score
// and the run (jump) score until each is answered, and opens a save panel for each one that is not empty. At
// most one panel per sport is open at a time, and a score already saved or discarded is not offered again when
// a late answer brings it back. Its listeners fall silent when it is destroyed.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"

class BleDataMode;
class BleDataMode_t;
class BleDevice;
class CD_SaveScore;

class CD_ReadScore : public engine::Component {
 public:
  static constexpr float kPollSeconds = 0.2f;

  engine::Template p_SaveScore;
  BleDataMode_t* data_mode = nullptr;
  BleDevice* device = nullptr;
  BleDataMode* data_mode_1 = nullptr;
  float time_t = 0;
  bool RideFlag = true;
  bool JumpFlag = true;

  void Awake() override;
  void Update() override;

  void CallBackRideScore(const std::array<int32_t, 2>& data);
  void CallBackJumpScore(const std::array<int32_t, 2>& data);

  // The open save panel of "Ride" or "Jump", or nullptr.
  CD_SaveScore* OpenPanel(const std::string& sport) const;

 private:
  void Offer(const std::string& sport, const std::array<int32_t, 2>& data);
  engine::WeakRef<CD_SaveScore> ridePanel_;
  engine::WeakRef<CD_SaveScore> jumpPanel_;
};
