#pragma once
// Registers Grip Jump's screens: "GripJump" (the game) and "GJ_GameEnd" (its end-of-game panel).
#include "engine/TemplateRegistry.h"

namespace gripjump {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
