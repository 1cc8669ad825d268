/*
 * Stores a block's seven payload bytes as they come, and writes a block only after its three texts
 * pass the check.
 */
#include "app/protocol/D_JumpCtrParam.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"
#include "app/protocol/ParamText.h"

D_JumpCtrParam::D_JumpCtrParam(DataSlot* slot) : AbsDataDef(slot, BleDataMap::JumpCtr) {}

void D_JumpCtrParam::ReceiveData(const DataItems& datas) {
  int b[7];
  if (datas.size() != 9 || !FrameValues::Bytes(datas, 2, 7, b)) return;
  for (int k = 0; k < 7; ++k) JumpCtrParam[k] = b[k];
  dState = E_dState::Update;
}

bool D_JumpCtrParam::SendData(const std::string& TrunSensitive, const std::string& RunSpeed,
                              const std::string& FastSpeed) {
  lastError = ParamText::BlockError(TrunSensitive, RunSpeed, FastSpeed);
  if (!lastError.empty()) return false;
  // Fast speed goes before run speed, unlike the parameter order: texts 10, 20, 30 send
  // 10,30,5,20,0,0,0 after the id.
  Send(ID + "," + TrunSensitive + "," + FastSpeed + ",5," + RunSpeed + ",0,0,0");
  return true;
}
