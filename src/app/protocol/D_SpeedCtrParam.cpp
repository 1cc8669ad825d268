/*
 * Stores incoming blocks byte by byte, and builds outgoing ones from three checked texts plus one
 * value computed from the first.
 */
#include "app/protocol/D_SpeedCtrParam.h"

#include <algorithm>

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"
#include "app/protocol/ParamText.h"

D_SpeedCtrParam::D_SpeedCtrParam(DataSlot* slot) : AbsDataDef(slot, BleDataMap::SpeedCtr) {}

void D_SpeedCtrParam::ReceiveData(const DataItems& datas) {
  int b[7];
  if (datas.size() != 9 || !FrameValues::Bytes(datas, 2, 7, b)) return;
  for (int k = 0; k < 7; ++k) SpeedCtrParam[k] = b[k];
  dState = E_dState::Update;
}

bool D_SpeedCtrParam::SendData(const std::string& TrunSensitive, const std::string& RunSpeed,
                               const std::string& FastSpeed) {
  lastError = ParamText::BlockError(TrunSensitive, RunSpeed, FastSpeed);
  if (!lastError.empty()) return false;
  // BlockError has already parsed this text, so t holds a value.
  const auto t = DataText::ParseInteger(TrunSensitive);
  // The floor of 13 keeps the quotient within a byte and rules out division by zero: 13 gives 246,
  // while 12 would give 266.
  const int64_t k = 3200 / std::max<int64_t>(*t, 13);
  Send(ID + "," + TrunSensitive + "," + std::to_string(k) + "," + RunSpeed + "," + FastSpeed + ",0,70,0");
  return true;
}
