/*
 * Looks through the main object's components for the first GameEndSource and replaces the object
 * by that component's template. A null object, one already being destroyed, or one without such a
 * component only gives a warning.
 */
#include "app/framework/score/GameEndSwitch.h"

#include <string>

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/GameHooks.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace score {
void SwitchToGameEnd(engine::GameObject* main, engine::Log& log, const char* display) {
  if (main && !main->IsDestroying())
    for (auto& c : main->Components())
      if (auto* source = dynamic_cast<GameEndSource*>(c.get())) {
        Prefab_Manage::SwitchObject(main, source->GameEndTemplate());
        return;
      }
  log.Warning(std::string(display) + ": no game two levels up to end");
}
}  // namespace score
