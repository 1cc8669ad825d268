/*
 * Helpers shared by the menus: they tell whether the built-in account is in use and slot 1 is
 * connected, and swap one screen for another by template.
 */
#include "app/menus/MenuAccount.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"

namespace menus {

std::string BuiltInAccount(engine::Scene& scene) {
  const auto* settings = scene.services().Get<Settings>();
  return settings ? settings->Get("builtInAccount", kDefaultBuiltInAccount) : kDefaultBuiltInAccount;
}

// An empty account setting counts as no built-in account; otherwise it would match the empty user
// name of someone not logged in.
bool IsBuiltInAccount(engine::Scene& scene) {
  const std::string account = BuiltInAccount(scene);
  return !account.empty() && scene.prefs().GetString("userName", "") == account;
}

bool SlotOneConnected() { return BleDeviceControll::GetInstance().decice_1.State == E_BleDeviceState::Connected; }

engine::Template Named(engine::Scene& scene, const std::string& name) {
  auto& reg = scene.templates();
  // An unknown name still gives a template carrying that name, which ReplaceScreen can report.
  return reg.Has(name) ? reg.Get(name) : engine::Template(name, {});
}

engine::GameObject* ReplaceScreen(engine::GameObject& old, const engine::Template& tmpl) {
  if (!tmpl) {
    old.scene().log().Error("no screen built from template '" + tmpl.Name() + "'; '" + old.name + "' stays");
    return nullptr;
  }
  engine::GameObject* o = old.scene().Instantiate(tmpl);
  if (!o) return nullptr;
  o->SetParent(old.Parent(), false);
  o->transform().localPosition = {0, 0, 0};
  o->transform().localScale = {1, 1, 1};
  if (auto* rt = o->GetComponent<engine::RectTransform>()) rt->SetLocalPosition({0, 0});
  // Destroyed last: the new screen takes its parent from the old one, and a failure above leaves
  // the old screen in place.
  old.Destroy();
  return o;
}

}  // namespace menus
