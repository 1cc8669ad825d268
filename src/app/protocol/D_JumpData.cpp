/*
 * Copies the six payload bytes of an exact frame in order, then hands the whole array to the
 * listener.
 */
#include "app/protocol/D_JumpData.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"

D_JumpData::D_JumpData(DataSlot* slot) : AbsDataDef(slot, BleDataMap::JumpData) {}

void D_JumpData::ReceiveData(const DataItems& datas) {
  int b[6];
  if (datas.size() != 8 || !FrameValues::Bytes(datas, 2, 6, b)) return;
  for (int k = 0; k < 6; ++k) JumpData[k] = b[k];
  receiveFun(JumpData);
}
