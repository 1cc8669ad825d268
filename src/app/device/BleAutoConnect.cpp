/*
 * Reconnects slot 1 to the remembered device and shows the link state on the button. Awake
 * registers for the slot's reports and scans if both a name and an address are stored;
 * _BleCallBack connects when a found device matches both. Update polls the slot: it sets the
 * colour, asks for the mode until one is known and then ends the scan started here.
 */
#include "app/device/BleAutoConnect.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/E_BleScanState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"

void BleAutoConnect::Awake() {
  ble_button = gameObject().GetComponent<engine::Button>();
  device = &BleDeviceControll::GetInstance().decice_1;
  device->SetCallBackFun(*this, [this](const std::string& k, const std::string& v) { _BleCallBack(k, v); });
  if (device->State == E_BleDeviceState::Connected) return;
  const engine::Prefs& prefs = scene().prefs();
  device_f->name = prefs.GetString("BleName_1", "");
  device_f->address = prefs.GetString("BleAddress_1", "");
  if (!device_f->name.empty() && !device_f->address.empty()) {
    device->Scan();
    ownScan_ = true;
    scanGeneration_ = device->scan.ScanGeneration();
    log().Info("device.Scan();");
  }
}

void BleAutoConnect::_BleCallBack(const std::string& key, const std::string& value) {
  if (key != "BluetoothDeviceFound") return;
  // The value is address, comma, advertised name: "AA,Bike" gives address AA and name Bike.
  // Without a comma there is nothing to compare.
  const size_t comma = value.find(',');
  if (comma == std::string::npos) return;
  const std::string address = value.substr(0, comma);
  const std::string rest = value.substr(comma + 1);
  // Item 1 only: a name with a comma in it splits into more items and does not match.
  const std::string name = rest.substr(0, rest.find(','));
  if (name == device_f->name && address == device_f->address) device->Connect(device_f);
}

void BleAutoConnect::Update() {
  time_dlay += time().deltaTime;
  if (time_dlay <= kDelay || !device) return;
  if (device->State != E_BleDeviceState::Connected) {
    if (ble_button) ble_button->colors.normal = engine::Color{0.7f, 0.7f, 0.7f, 1};
  } else if (!device->dataMode.gameMode.empty()) {
    if (ble_button) ble_button->colors.normal = engine::Color{0.7f, 0.9f, 1, 1};
    // Stop only the scan this button started, once: a scan opened since (slot 2's list) is not ours to end.
    if (ownScan_) {
      ownScan_ = false;
      BleScan& scanner = device->scan;
      if (scanner.ScanGeneration() == scanGeneration_ && scanner.State != E_BleScanState::StopScan) scanner.StopScan();
    }
  } else {
    // Repeats each frame while connected without a mode; the slot writes nothing for a standard
    // sensor.
    device->CallBackData("GameMode");
  }
}
