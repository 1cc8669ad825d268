/*
 * Builds the data items for one slot, indexes them by id text and by kind, and subscribes to the
 * slot. Each text is then split and passed to the item for its kind.
 */
#include "app/protocol/BleDataMode.h"

#include <utility>

#include "app/protocol/BleDataMap.h"

BleDataMode::BleDataMode(DataSlot& d)
    : d_GameMode(&d),
      d_GameData(&d),
      d_RideData(&d),
      d_JumpData(&d),
      d_SpeedCtrParam(&d),
      d_JumpCtrParam(&d),
      d_JumpScore(&d),
      d_RiderScore(&d) {
  // Each item appears twice because its id comes from one base class and its receiving method from
  // the other.
  const std::pair<const AbsDataDef*, AbsDataItf*> items[] = {
      {&d_GameMode, &d_GameMode},           {&d_GameData, &d_GameData},         {&d_RideData, &d_RideData},
      {&d_JumpData, &d_JumpData},           {&d_SpeedCtrParam, &d_SpeedCtrParam}, {&d_JumpCtrParam, &d_JumpCtrParam},
      {&d_JumpScore, &d_JumpScore},         {&d_RiderScore, &d_RiderScore}};
  for (const auto& [def, itf] : items) {
    dataMap.emplace(def->ID, itf);
    byKind_[static_cast<size_t>(BleDataMap::KindOfId(def->ID))] = itf;
  }
  // The callback captures this, so the object must stay alive while the slot can call it.
  d.SetReceiveDataFun([this](const std::string& data) { ReceiveData(data); });
}

void BleDataMode::ReceiveData(std::string_view data) { ReceiveData(DataText::Split(data)); }

void BleDataMode::ReceiveData(const DataItems& items) {
  // Items 0 and 1 are the UUID and kind, so a frame needs a third to carry data.
  if (items.size() <= 2) return;
  if (AbsDataItf* item = byKind_[static_cast<size_t>(BleDataMap::KindOfId(items[1]))]) item->ReceiveData(items);
}
