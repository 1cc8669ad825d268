/*
 * Reads the stored mode once at start, maps it to a menu template and replaces its own object with
 * that menu.
 */
#include "app/menus/UIG_ModeSlect.h"

#include "app/menus/MenuAccount.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

const engine::Template& UIG_ModeSlect::Choose(const std::string& gameMode, bool builtInAccount) const {
  if (gameMode == "HandGrip") return p_UIG_HandGrip;
  if (gameMode == "Stepper") return p_UIG_Stepper;
  if (gameMode == "JumpJump") return p_UIG_JumpJump;
  if (gameMode == "Keyboard_Ride" || gameMode == "Keyboard_Run") return p_UIG_Cadence;
  // Reached only for an empty or unlisted mode, so a stored mode outranks the account: "Stepper"
  // opens the stepper menu even for the built-in account.
  if (builtInAccount) return p_UIG_HandGrip;
  return p_UIG_None;
}

void UIG_ModeSlect::Start() {
  scene().shell().SetKeepScreenOn(true);
  const std::string mode = scene().prefs().GetString("gameMode", "");
  menus::ReplaceScreen(gameObject(), Choose(mode, menus::IsBuiltInAccount(scene())));
}
