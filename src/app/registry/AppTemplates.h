#pragma once
// Registers the templates of every subsystem; the apps call it once per scene.
#include "engine/TemplateRegistry.h"

void RegisterAppTemplates(engine::TemplateRegistry& registry);
