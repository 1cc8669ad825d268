#pragma once
// The device-mode item: the mode name of the last exact "GameMode" frame, and the write that sets the mode.
#include <string>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"

class D_GameMode : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_GameMode(DataSlot* slot);
  std::string gameMode;
  void ReceiveData(const DataItems& datas) override;
  // Sets gameMode to data and, for a known mode name, writes "23,<mode number>".
  void SendData(const std::string& data);
};
