/*
 * Keeps one mode name, set either by a frame carrying a known mode number or by the program's own
 * write.
 */
#include "app/protocol/D_GameMode.h"

#include "app/protocol/BleDataMap.h"
#include "app/protocol/FrameValues.h"
#include "app/protocol/GameModeMap.h"

D_GameMode::D_GameMode(DataSlot* slot) : AbsDataDef(slot, BleDataMap::GameMode) {}

void D_GameMode::ReceiveData(const DataItems& datas) {
  int b[2];
  if (datas.size() != 4 || !FrameValues::Bytes(datas, 2, 2, b)) return;
  const std::string* name = GameModeMap::NameOfNumber(FrameValues::Unsigned16(b[0], b[1]));
  // An unknown number leaves both the last mode and dState as they were.
  if (!name) return;
  gameMode = *name;
  dState = E_dState::Update;
}

void D_GameMode::SendData(const std::string& data) {
  gameMode = data;
  const int number = GameModeMap::NumberOfName(data);
  if (number >= 0) Send(ID + "," + std::to_string(number));
}
