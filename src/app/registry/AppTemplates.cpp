#include "app/registry/AppTemplates.h"

#include "app/demo/DemoScene.h"
#include "app/device/DeviceLinkScene.h"

void RegisterAppTemplates(engine::TemplateRegistry& registry) {
  demo::RegisterTemplates(registry);
  device::RegisterTemplates(registry);
}
