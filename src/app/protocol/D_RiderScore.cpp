/*
 * Rebuilds two 32-bit values from an exact frame's eight payload bytes and reports them; the write
 * sends eight zeros.
 */
#include "app/protocol/D_RiderScore.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"

D_RiderScore::D_RiderScore(DataSlot* slot) : AbsDataDef(slot, BleDataMap::RideScore) {}

void D_RiderScore::ReceiveData(const DataItems& datas) {
  int b[8];
  if (datas.size() != 10 || !FrameValues::Bytes(datas, 2, 8, b)) return;
  RiderScore[0] = FrameValues::Int32(b);
  RiderScore[1] = FrameValues::Int32(b + 4);
  dState = E_dState::Update;
  // Values and dState are set first, so the listener sees the new state.
  receiveFun(RiderScore);
}

void D_RiderScore::SendData() { Send(ID + ",0,0,0,0,0,0,0,0"); }
