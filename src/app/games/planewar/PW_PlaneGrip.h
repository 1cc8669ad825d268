#pragma once
// Plays Plane War with one or two hand grips: each squeeze (a reading going from 0 to 1) of either grip fires
// one bullet and counts one exercise movement, while the plane tracks the oldest enemy by itself.
#include <cstdint>

#include "app/framework/PW_Filter2.h"
#include "app/games/planewar/PW_PlaneControl.h"

class BleDataMode_t;

class PW_PlaneGrip : public PW_PlaneControl {
 public:
  BleDataMode_t* decice_1 = nullptr;  // decoded state of slot 1
  BleDataMode_t* decice_2 = nullptr;  // decoded state of slot 2
  int32_t dataLast_1 = 0;
  int32_t dataLast_2 = 0;
  PW_Filter2 filter;

  void Start() override;
  void FixedUpdate() override;

 private:
  void AutoTrack(float dt);
};
