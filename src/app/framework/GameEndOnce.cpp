/*
 * Guards the switch to an end screen with two flags: asked_ falls with the first request,
 * immediate or delayed, and ended_ once Switch really runs.
 */
#include "app/framework/GameEndOnce.h"

#include "app/framework/Prefab_Manage.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

bool GameEndOnce::EndNow(engine::Component& main, const engine::Template& endTemplate) {
  if (asked_) return false;
  asked_ = true;
  Switch(main, endTemplate);
  return true;
}

bool GameEndOnce::EndAfter(engine::Component& main, const engine::Template& endTemplate, double delay) {
  if (asked_) return false;
  asked_ = true;
  // The lambda takes its own copy, as the caller's template may be gone when the delay has passed;
  // this object must still exist then.
  engine::Template t = endTemplate;
  main.Invoke([this, &main, t] { Switch(main, t); }, delay);
  return true;
}

void GameEndOnce::Switch(engine::Component& main, const engine::Template& endTemplate) {
  if (ended_ || main.IsDestroying()) return;
  ended_ = true;
  if (!endTemplate) {
    // The game stops either way; without a panel to show, say why the screen stays.
    main.log().Error(main.gameObject().name + ": no end-of-game template; the game stops here");
    return;
  }
  Prefab_Manage::SwitchObject(&main.gameObject(), endTemplate);
}
