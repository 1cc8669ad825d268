/*
 * Drives slot 1 from scan to ready. Start installs the link and scans, OnReport connects to the
 * first device reported, and Update polls the slot until it is connected with a known mode, then
 * calls onReady.
 */
#include "app/device/DeviceBootstrap.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceLink.h"
#include "app/device/E_BleScanState.h"
#include "engine/Log.h"
#include "engine/Scene.h"

void DeviceBootstrap::Start() {
  DeviceLink::Ensure(scene());
  device = &BleDeviceControll::GetInstance().decice_1;
  // With a slot already connected no listener is set, so onReport stays silent while Update still
  // gets to onReady.
  if (device->State == E_BleDeviceState::Connected) return;
  device->SetCallBackFun(*this, [this](const std::string& k, const std::string& v) { OnReport(k, v); });
  device->Scan();
  ownScan_ = true;
  scanGeneration_ = device->scan.ScanGeneration();
}

void DeviceBootstrap::OnReport(const std::string& key, const std::string& value) {
  if (key != "ReceiveDataDeviceAddress" && (wordsSeen.empty() || wordsSeen.back() != key)) wordsSeen.push_back(key);
  if (key == "BluetoothDeviceFound" && !connecting_) {
    // Cut at the first comma, so "11:22,A,B" gives address "11:22" and name "A,B".
    const size_t comma = value.find(',');
    if (comma != std::string::npos) {
      connecting_ = true;
      log().Info("DeviceBootstrap: connecting " + value);
      device->Connect(DeviceFound{value.substr(comma + 1), value.substr(0, comma)});
    }
  } else if (key == "Disconnect") {
    connecting_ = false;
  }
  if (onReport) onReport(key, value);
}

void DeviceBootstrap::Update() {
  if (!device || device->State != E_BleDeviceState::Connected) return;
  // A heart-rate strap has no mode and is ready as it is.
  if (device->dataMode.gameMode.empty() && !device->sensor.Active()) {
    device->CallBackData("GameMode");
    return;
  }
  if (ready_) return;
  ready_ = true;
  // A higher generation means someone else has scanned since, and that scan must go on.
  if (ownScan_ && device->scan.ScanGeneration() == scanGeneration_ && device->scan.State != E_BleScanState::StopScan)
    device->StopScan();
  ownScan_ = false;
  log().Info("DeviceBootstrap: slot 1 connected, mode " + device->dataMode.gameMode);
  if (onReady) onReady();
}
