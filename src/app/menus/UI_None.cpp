#include "app/menus/UI_None.h"

#include "app/framework/Prefab_Manage.h"
#include "app/language/UI_Language.h"
#include "app/menus/MenuAccount.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

void UI_None::Awake() {
  if (Exit) Exit->text = UI_Language::Exit;
  if (ConnectBluetooth) ConnectBluetooth->text = UI_Language::ConnectBluetooth;
}

void UI_None::OnToBluetooth() {
  log().Info("OnToBluetooth");
  menus::ReplaceScreen(gameObject(), p_UI_Blutooth);
}

void UI_None::OnToSettings() {
  if (!p_UI_Settings) {
    log().Error("the settings screen '" + p_UI_Settings.Name() + "' is not available");
    return;
  }
  menus::ReplaceScreen(gameObject(), p_UI_Settings);
}

void UI_None::OnExit() {
  log().Info("OnExit");
  scene().shell().Quit();
}
