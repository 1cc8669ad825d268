#pragma once
// A small scene that exercises objects, triggers, routines and every UI control, so the runner and the desktop
// shell have something real to show before the app's own screens exist. Template name: "demo".
#include "engine/TemplateRegistry.h"

namespace demo {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
