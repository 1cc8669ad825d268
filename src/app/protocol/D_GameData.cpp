/*
 * Turns an exact frame's two payload bytes into a signed reading, stored before the listener hears
 * of it; other frames change nothing.
 */
#include "app/protocol/D_GameData.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"

D_GameData::D_GameData(DataSlot* slot) : AbsDataDef(slot, BleDataMap::GameData) {}

void D_GameData::ReceiveData(const DataItems& datas) {
  int b[2];
  if (datas.size() != 4 || !FrameValues::Bytes(datas, 2, 2, b)) return;
  gameData = FrameValues::Offset16(b[0], b[1]);
  dState = E_dState::Update;
  receiveFun(gameData);
}
