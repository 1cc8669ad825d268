/*
 * Schedules the destruction of its own object, so no caller closes it.
 */
#include "app/menus/UIG_Lock.h"

#include "engine/GameObject.h"

void UIG_Lock::Start() {
  Invoke([this] { gameObject().Destroy(); }, kShowSeconds);
}
