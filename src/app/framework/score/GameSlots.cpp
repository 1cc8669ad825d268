#include "app/framework/score/GameSlots.h"

#include "app/device/BleDeviceControll.h"

namespace {
BleDevice* Slot(int slot) {
  auto& c = BleDeviceControll::GetInstance();
  if (slot == 1) return &c.decice_1;
  if (slot == 2) return &c.decice_2;
  return nullptr;
}
}  // namespace

// Points into the shared record, so a write through it shows in later reads.
BleDataMode_t* GameSlots::DataMode(engine::Scene&, int slot) {
  BleDevice* d = Slot(slot);
  return d ? &d->dataMode : nullptr;
}

std::string GameSlots::State(engine::Scene&, int slot) {
  BleDevice* d = Slot(slot);
  return d ? d->State : std::string();
}

std::string GameSlots::GameMode(engine::Scene&, int slot) {
  BleDevice* d = Slot(slot);
  return d ? d->dataMode.gameMode : std::string();
}

int32_t GameSlots::GameData(engine::Scene&, int slot) {
  BleDevice* d = Slot(slot);
  return d ? d->dataMode.gameData : 0;
}

int GameSlots::HeartRate(engine::Scene&) {
  auto& c = BleDeviceControll::GetInstance();
  for (const BleDevice* d : {&c.decice_1, &c.decice_2})
    if (d->sensor.Active() && d->sensor.Readings().heartRate > 0) return d->sensor.Readings().heartRate;
  return 0;
}
