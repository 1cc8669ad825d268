#pragma once
// The run parameter block ("JumpCtr"): T, F, 5, R, 0, 0, 0 in both directions.
#include <array>
#include <cstdint>
#include <string>

#include "app/protocol/AbsDataDef.h"
#include "app/protocol/AbsDataItf.h"

class D_JumpCtrParam : public AbsDataDef, public AbsDataItf {
 public:
  explicit D_JumpCtrParam(DataSlot* slot);
  std::array<int32_t, 7> JumpCtrParam{};
  void ReceiveData(const DataItems& datas) override;
  // Why the last SendData sent nothing ("" after a write).
  std::string lastError;
  // Writes the block with the texts as given. False (nothing sent, lastError set) unless every text is one byte
  // item.
  bool SendData(const std::string& TrunSensitive, const std::string& RunSpeed, const std::string& FastSpeed);
};
