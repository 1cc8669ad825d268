#pragma once
// Registers Plane War's screens: "PlaneWar" (the game), "PWUI_GameEnd" (its end-of-game panel) and
// "PWUI_Adjust" (the stepper calibration screen).
#include "engine/TemplateRegistry.h"

namespace planewar {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
