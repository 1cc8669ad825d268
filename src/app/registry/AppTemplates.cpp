#include "app/registry/AppTemplates.h"

#include "app/account/AccountTemplates.h"
#include "app/demo/DemoScene.h"
#include "app/device/DeviceLinkScene.h"
#include "app/flow/FlowTemplates.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "app/language/LanguageTemplates.h"

void RegisterAppTemplates(engine::TemplateRegistry& registry) {
  demo::RegisterTemplates(registry);
  device::RegisterTemplates(registry);
  planewar::RegisterTemplates(registry);
  language::RegisterTemplates(registry);
  account::RegisterTemplates(registry);
  flow::RegisterTemplates(registry);
}
