/*
 * Routes the records and Bluetooth buttons through Open, which adds the panel over this screen and
 * keeps the screen as its parent; UI_Blutooth relies on that parent when it is left.
 */
#include "app/menus/UI_SportSlect.h"

#include "app/framework/Prefab_Manage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

void UI_SportSlect::Open(const engine::Template& tmpl) {
  // An empty template only leaves a log entry.
  if (!tmpl) {
    log().Error("the screen '" + tmpl.Name() + "' is not available");
    return;
  }
  Prefab_Manage::AddUI(&gameObject(), tmpl);
}

void UI_SportSlect::OnToScore() {
  log().Info("OnToScore");
  Open(p_UI_Corse);
}

void UI_SportSlect::OnToBluetooth() {
  log().Info("OnToBluetooth");
  Open(p_UI_Blutooth);
}

void UI_SportSlect::OnExit() {
  log().Info("OnExit");
  scene().shell().Quit();
}

void UI_SportSlect::OnSlectGame(const std::string& game) { log().Info(game); }
