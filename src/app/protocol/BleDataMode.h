#pragma once
// One slot's named data items, one per frame kind, and the dispatch of every frame text to the item of its kind.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/protocol/D_GameData.h"
#include "app/protocol/D_GameMode.h"
#include "app/protocol/D_JumpCtrParam.h"
#include "app/protocol/D_JumpData.h"
#include "app/protocol/D_JumpScore.h"
#include "app/protocol/D_RideData.h"
#include "app/protocol/D_RiderScore.h"
#include "app/protocol/D_SpeedCtrParam.h"
#include "app/protocol/DataSlot.h"

class BleDataMode {
 public:
  // Creates the items for slot d and becomes the slot's receiver of frame texts.
  explicit BleDataMode(DataSlot& d);
  BleDataMode(const BleDataMode&) = delete;
  BleDataMode& operator=(const BleDataMode&) = delete;

  D_GameMode d_GameMode;
  D_GameData d_GameData;
  D_RideData d_RideData;
  D_JumpData d_JumpData;
  D_SpeedCtrParam d_SpeedCtrParam;
  D_JumpCtrParam d_JumpCtrParam;
  D_JumpScore d_JumpScore;
  D_RiderScore d_RiderScore;
  std::map<std::string, AbsDataItf*, std::less<>> dataMap;

  void ReceiveData(std::string_view data);
  void ReceiveData(const DataItems& items);

 private:
  // dataMap by kind, so dispatching a frame needs no string search.
  std::array<AbsDataItf*, 10> byKind_{};
};
