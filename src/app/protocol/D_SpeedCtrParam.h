#pragma once
// The ride parameter block ("SpeedCtr"): T, 3200 / max(T, 13), R, F, 0, 70, 0 in both directions.
#include <array>
#include <cstdint>
#include <string>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"

class D_SpeedCtrParam : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_SpeedCtrParam(DataSlot* slot);
  std::array<int32_t, 7> SpeedCtrParam{};
  void ReceiveData(const DataItems& datas) override;
  // Why the last SendData sent nothing ("" after a write).
  std::string lastError;
  // Writes the block; the texts go out as given, only T is read as an integer. False (nothing sent, lastError set)
  // unless every text is one byte item.
  bool SendData(const std::string& TrunSensitive, const std::string& RunSpeed, const std::string& FastSpeed);
};
