#pragma once
// Registers Drop Star's screens: "DropStar" (the game) and "DS_GameEnd" (its end-of-game panel).
#include "engine/TemplateRegistry.h"

namespace dropstar {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
