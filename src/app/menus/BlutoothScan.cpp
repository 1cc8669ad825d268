#include "app/menus/BlutoothScan.h"

#include "app/device/BleDevice.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleScan.h"
#include "app/device/E_BleScanState.h"
#include "app/framework/UiBuild.h"
#include "app/menus/BleProblem.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Prefab_Manage.h"
#include "app/language/UI_Language.h"
#include "app/menus/ButtonFun.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

engine::GameObject* BlutoothScan::Buttons() const { return gameObject().FindDeep("Buttons"); }

bool BlutoothScan::SlotConnected() const { return device && device->State == E_BleDeviceState::Connected; }

bool BlutoothScan::IsSlotTwo() const { return device && device->DeviceName == "Device_2"; }

void BlutoothScan::SetDevice(BleDevice& device_t) {
  device = &device_t;
  device->SetCallBackFun(*this, [this](const std::string& k, const std::string& v) { _BleCallBack(k, v); });
  if (Scan) Scan->text = UI_Language::Scan;
  OnScanDevice();
}

void BlutoothScan::OnScanDevice() {
  if (!device) return;
  device->Scan();
  ClearAllButton();
}

void BlutoothScan::_BleCallBack(const std::string& key, const std::string& value) {
  if (key == "BluetoothDeviceFound") AddButton(value);
  else if (key == "Connected") device->CallBackData("GameMode");
}

const BleDevice* BlutoothScan::OtherSlot() const {
  if (!device) return nullptr;
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  return device == &ctl.decice_1 ? &ctl.decice_2 : device == &ctl.decice_2 ? &ctl.decice_1 : nullptr;
}

bool BlutoothScan::HeldByOtherSlot(const std::string& address) const {
  const BleDevice* other = OtherSlot();
  // A device being connected counts as held, so the two lists cannot take it at once.
  return other && other->State != E_BleDeviceState::Start && other->State != E_BleDeviceState::Disconnect &&
         other->Address() == address;
}

void BlutoothScan::AddButton(const std::string& name) {
  if (deviceDicty.count(name)) return;
  // The other slot's device is not offered: one device in both slots doubles its data. It is not remembered
  // either, so it shows up once the other slot lets it go.
  if (HeldByOtherSlot(name.substr(0, name.find(',')))) return;
  deviceDicty[name] = name;
  engine::GameObject* buttons = Buttons();
  if (!buttons) return;
  size_t shown = 0;
  for (auto* child : buttons->transform().Children())
    if (!child->gameObject().IsDestroying()) ++shown;
  if (shown >= kMaxButtons) return;
  engine::GameObject* b = scene().Instantiate(p_ButtonFun);
  if (!b) return;
  b->SetParent(buttons, false);
  b->transform().localPosition = {0, 0, 0};
  b->transform().localScale = {1, 1, 1};
  if (auto* fun = b->GetComponent<ButtonFun>())
    fun->SetName(name, [this](std::shared_ptr<DeviceFound> d) { _ButtonFun(std::move(d)); });
}

void BlutoothScan::ClearAllButton() {
  deviceDicty.clear();
  if (engine::GameObject* buttons = Buttons())
    for (auto* child : buttons->transform().Children()) child->gameObject().Destroy();
}

void BlutoothScan::_ButtonFun(std::shared_ptr<DeviceFound> device_t) {
  log().Info("_ButtonFun:" + gameObject().name);
  if (device_t && HeldByOtherSlot(device_t->address)) {
    log().Warning("_ButtonFun: " + device_t->address + " is already in the other slot");
    return;
  }
  if (device) device->Connect(std::move(device_t));
}

void BlutoothScan::Update() {
  if (!device) return;
  if (debugLog) debugLog->text = device->debugLog;
  if (status) {
    const bool failed = device->scan.State == E_BleScanState::InitializeError;
    const bool gaveUp = device->connectTimedOut && device->State == E_BleDeviceState::Disconnect;
    status->text = failed   ? BleProblem::Explain(device->scan.InitializeErrorText())
                   : gaveUp ? UI_Language::ConnectTimedOut
                            : UI_Language::ScanHint;
    status->color = failed || gaveUp ? uib::Theme::Default().error : uib::Theme::Default().muted;
  }
  if (!SlotConnected()) return;
  if (device->dataMode.gameMode.empty()) {
    device->CallBackData("GameMode");
    return;
  }
  // The games and menus read slot 1's mode; a second device must not change which menu opens.
  if (!IsSlotTwo()) scene().prefs().SetString("gameMode", device->dataMode.gameMode);
  OnExit();
}

void BlutoothScan::OnExit() {
  // Both the close button and Update can lead here; once the object is marked for destruction, a
  // second call must not store or destroy again.
  if (gameObject().IsDestroying()) return;
  log().Info("Scan OnExit:");
  if (device) device->StopScan();
  ClearAllButton();
  // Only a live connection is remembered for auto-connect: a slot the user disconnected still holds that
  // device's record, and storing it on a close by hand would bring the device back at the next start.
  if (device && SlotConnected()) {
    // The number selects the pair of keys: Device_2 writes BleName_2 and BleAddress_2, other slots
    // BleName_1 and BleAddress_1.
    const std::string n = IsSlotTwo() ? "2" : "1";
    scene().prefs().SetStrings({{"BleName_" + n, device->device->name}, {"BleAddress_" + n, device->Address()}});
  } else if (device) {
    log().Info("Scan OnExit: slot not connected, its stored device stays as it was");
  }
  gameObject().Destroy();
}
