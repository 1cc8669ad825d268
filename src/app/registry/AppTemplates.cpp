#include "app/registry/AppTemplates.h"

#include "app/demo/DemoScene.h"
#include "app/device/DeviceLinkScene.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "app/language/LanguageTemplates.h"
#include "app/video/VideoTemplates.h"

void RegisterAppTemplates(engine::TemplateRegistry& registry) {
  demo::RegisterTemplates(registry);
  device::RegisterTemplates(registry);
  planewar::RegisterTemplates(registry);
  flappybird::RegisterTemplates(registry);
  dropstar::RegisterTemplates(registry);
  language::RegisterTemplates(registry);
  video::RegisterTemplates(registry);
}
