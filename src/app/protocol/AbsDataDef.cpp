/*
 * Looks up an item's kind id by its data name and uses that id to request a frame.
 */
#include "app/protocol/AbsDataDef.h"

#include "app/protocol/BleDataMap.h"

AbsDataDef::AbsDataDef(DataSlot* slot, std::string_view dataName) : device(slot) {
  const auto& map = BleDataMap::GetInstance().DataToIndex;
  // An unknown name leaves ID empty.
  if (auto it = map.find(dataName); it != map.end()) ID = it->second;
}

void AbsDataDef::CallBackData() {
  Send("24," + ID);
  dState = E_dState::CallBack;
}
