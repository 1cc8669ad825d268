#pragma once
// Registers Brick Ball's screens: "BrickBall" (the game) and "BB_GameEnd" (its end-of-game panel).
#include "engine/TemplateRegistry.h"

namespace brickball {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
