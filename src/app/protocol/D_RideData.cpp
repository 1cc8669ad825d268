/*
 * Scales three 16-bit values of an exact frame to floats; no listener is called, only dState tells
 * of the change.
 */
#include "app/protocol/D_RideData.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"

D_RideData::D_RideData(DataSlot* slot) : AbsDataDef(slot, BleDataMap::RiderData) {}

void D_RideData::ReceiveData(const DataItems& datas) {
  int b[6];
  if (datas.size() != 8 || !FrameValues::Bytes(datas, 2, 6, b)) return;
  angle = static_cast<float>(FrameValues::Unsigned16(b[0], b[1])) * 0.001f;
  // Bytes 100,128 make 32868; less 32768 that is 100, so 1.0.
  speed = static_cast<float>(FrameValues::Offset16(b[2], b[3])) * 0.01f;
  acc = static_cast<float>(FrameValues::Offset16(b[4], b[5])) * 0.01f;
  dState = E_dState::Update;
}
