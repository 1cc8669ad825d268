#include "app/registry/AppTemplates.h"

#include "app/demo/DemoScene.h"

void RegisterAppTemplates(engine::TemplateRegistry& registry) { demo::RegisterTemplates(registry); }
