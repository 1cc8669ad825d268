/*
 * Joins the eight payload bytes of an exact frame into two numbers for the listener, and can write
 * zeros back.
 */
#include "app/protocol/D_JumpScore.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"

D_JumpScore::D_JumpScore(DataSlot* slot) : AbsDataDef(slot, BleDataMap::JumpScore) {}

void D_JumpScore::ReceiveData(const DataItems& datas) {
  int b[8];
  if (datas.size() != 10 || !FrameValues::Bytes(datas, 2, 8, b)) return;
  JumpScore[0] = FrameValues::Int32(b);
  // The low byte comes first: 16,39,0,0 is 16 + 39 * 256 = 10000.
  JumpScore[1] = FrameValues::Int32(b + 4);
  dState = E_dState::Update;
  receiveFun(JumpScore);
}

void D_JumpScore::SendData() { Send(ID + ",0,0,0,0,0,0,0,0"); }
