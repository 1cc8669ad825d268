#pragma once
// Registers the start-up flow ("start" = "UI_Agreement", "UI_Update", the two document panels) and the settings
// screen ("UI_Settings").
#include "engine/TemplateRegistry.h"

namespace flow {
void RegisterTemplates(engine::TemplateRegistry& registry);
}
