/*
 * Closes itself and, on request, hands over to the menu it lies on, found through its parent
 * object.
 */
#include "app/menus/UI_Ble.h"

#include "app/menus/UIG_GameMenu.h"
#include "engine/GameObject.h"

void UI_Ble::OnClose() { gameObject().Destroy(); }

void UI_Ble::OnToBluetooth() {
  engine::GameObject* parent = gameObject().Parent();
  auto* menu = parent ? parent->GetComponent<UIG_GameMenu>() : nullptr;
  // The menu was looked up first, because the parent link is needed before this object goes.
  gameObject().Destroy();
  if (menu) menu->OnToBluetooth();
}
