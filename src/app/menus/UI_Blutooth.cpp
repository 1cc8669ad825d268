/*
 * Shows and changes the state of the two device slots owned by the BleDeviceControll singleton.
 * Awake borrows pointers to the slots, Update redraws labels and the second button from their
 * current state, and OnConnect either disconnects a slot or hands it to a scan list. No connection
 * event is needed, since a change shows at the next update.
 */
#include "app/menus/UI_Blutooth.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Prefab_Manage.h"
#include "app/language/UI_Language.h"
#include "app/menus/BlutoothScan.h"
#include "app/menus/MenuAccount.h"
#include "app/menus/UI_SportSlect.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

namespace {
// A null slot counts as not connected, so callers may read the slot's device name only after this
// returns true.
bool Connected(const BleDevice* d) { return d && d->State == E_BleDeviceState::Connected; }
}  // namespace

void UI_Blutooth::Awake() {
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  device_1 = &ctl.decice_1;
  device_2 = &ctl.decice_2;
}

void UI_Blutooth::Update() {
  engine::GameObject* btn2 = gameObject().Find("UI_Blutooth/BtnDevice_2");
  if (Connected(device_1)) {
    if (device_1_name) device_1_name->text = UI_Language::ClickDisconnect + device_1->device->name;
    if (btn2) btn2->SetActive(true);
  } else {
    if (device_1_name) device_1_name->text = UI_Language::ClickConnect;
    // With slot 1 free, the second button stays only while slot 2 is connected, so that device can
    // still be disconnected.
    if (btn2) btn2->SetActive(Connected(device_2));
  }
  if (device_2_name)
    device_2_name->text =
        Connected(device_2) ? UI_Language::ClickDisconnect + device_2->device->name : UI_Language::ClickConnect;
  if (debugLog && device_1 && device_2)
    debugLog->text = UI_Language::DeviceData + " " +
                     std::to_string(device_1->dataMode.gameData + device_2->dataMode.gameData);
}

void UI_Blutooth::OnConnect(const std::string& device) {
  const bool two = device == "Device_2";
  if (two) log().Info(device);
  BleDevice* slot = two ? device_2 : device_1;
  if (!slot) return;
  if (Connected(slot)) {
    slot->Disconnect();
    const std::string n = two ? "2" : "1";
    // Blanks the slot's stored name and address together, for example BleName_2 and BleAddress_2,
    // so the disconnected device is no longer the remembered one.
    scene().prefs().SetStrings({{"BleName_" + n, ""}, {"BleAddress_" + n, ""}});
    return;
  }
  engine::GameObject* list = Prefab_Manage::AddUIAdaption(&gameObject(), p_UI_Scan);
  if (!list) {
    log().Error("the scan list '" + p_UI_Scan.Name() + "' is not available");
    return;
  }
  // The list serves either slot, so it must be told which one this button stands for.
  if (auto* scan = list->GetComponent<BlutoothScan>()) scan->SetDevice(*slot);
}

void UI_Blutooth::OnExit() {
  // Opened over the sport selection (after registration), the page takes the selection's place: the menus and
  // games that follow must not hang below a screen that is no longer shown.
  engine::GameObject* screen = &gameObject();
  if (engine::GameObject* p = screen->Parent(); p && p->GetComponent<UI_SportSlect>()) screen = p;
  // Replacing the parent takes this page along with it, as the page lies below it.
  engine::GameObject* o = menus::ReplaceScreen(*screen, p_UIG_ModeSlect);
  if (!o) log().Error("UI_Blutooth: no mode selector to go back to");
}
