#pragma once
// Registers Flappy Bird's screens: "FlappyBird" (the game) and "FB_GameEnd" (its end-of-game panel).
#include "engine/TemplateRegistry.h"

namespace flappybird {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
