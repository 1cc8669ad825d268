#pragma once
// The ride item: crank angle, speed and acceleration from exact "RiderData" frames.
#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"

class D_RideData : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_RideData(DataSlot* slot);
  float angle = 0;
  float speed = 0;
  float acc = 0;
  void ReceiveData(const DataItems& datas) override;
};
