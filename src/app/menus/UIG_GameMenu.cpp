#include "app/menus/UIG_GameMenu.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "app/menus/MenuAccount.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

void UIG_GameMenu::Awake() {
  // Runs whenever a menu wakes, so tallies from an earlier game do not carry into the next one; an
  // override has to call this base version to keep that.
  PW_Score::InitAll();
  if (Exit) Exit->text = UI_Language::Exit;
  if (Achievements) Achievements->text = UI_Language::Achievements;
  if (ConnectBluetooth) ConnectBluetooth->text = UI_Language::ConnectBluetooth;
}

void UIG_GameMenu::OnToScore() {
  if (LogsToScore()) log().Info("OnToScore");
  if (!p_UI_Corse) {
    log().Error("the records panel '" + p_UI_Corse.Name() + "' is not available");
    return;
  }
  Prefab_Manage::AddUI(&gameObject(), p_UI_Corse);
}

void UIG_GameMenu::OnToBluetooth() { Prefab_Manage::SwitchObject(&gameObject(), p_UI_Blutooth); }

void UIG_GameMenu::OnToSettings() {
  if (!p_UI_Settings) {
    log().Error("the settings screen '" + p_UI_Settings.Name() + "' is not available");
    return;
  }
  // Settings takes the menu's place: its Back opens the mode selector, which builds the one menu again.
  menus::ReplaceScreen(gameObject(), p_UI_Settings);
}

void UIG_GameMenu::OnExit() {
  log().Info("OnExit");
  scene().shell().Quit();
}

void UIG_GameMenu::Prompt() { Prefab_Manage::AddUI(&gameObject(), p_UI_Ble); }

void UIG_GameMenu::Lock() { Prefab_Manage::AddUI(&gameObject(), p_UIG_Lock); }

void UIG_GameMenu::OpenGame(const engine::Template& tmpl) {
  if (!tmpl) {
    // The menu is still in place here, so the notice has something to lie over and the user can
    // choose again.
    log().Warning("the screen '" + tmpl.Name() + "' is not available in this build; lock notice shown");
    Lock();
    return;
  }
  Prefab_Manage::SwitchObject(&gameObject(), tmpl);
}
