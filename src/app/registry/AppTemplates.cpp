/*
 * Fills one template registry by handing it to each subsystem's own RegisterTemplates in turn.
 * Every subsystem keeps its function in its own namespace, so the equal names do not clash. A
 * further subsystem needs its header above and one call in the function below.
 */
#include "app/registry/AppTemplates.h"

#include "app/cadence/CadenceTemplates.h"
#include "app/demo/DemoScene.h"
#include "app/device/DeviceLinkScene.h"
#include "app/games/brickball/BrickBallTemplates.h"
#include "app/account/AccountTemplates.h"
#include "app/flow/FlowTemplates.h"
#include "app/games/gripjump/GripJumpTemplates.h"
#include "app/games/planewar/PlaneWarTemplates.h"
#include "app/games/flappybird/FlappyBirdTemplates.h"
#include "app/games/dropstar/DropStarTemplates.h"
#include "app/language/LanguageTemplates.h"
#include "app/menus/MenuTemplates.h"
#include "app/video/VideoTemplates.h"
#include "app/records/RecordsTemplates.h"

// The registry is passed on by reference, so all calls add to the caller's object, and nothing is
// kept here.
void RegisterAppTemplates(engine::TemplateRegistry& registry) {
  demo::RegisterTemplates(registry);
  device::RegisterTemplates(registry);
  planewar::RegisterTemplates(registry);
  flappybird::RegisterTemplates(registry);
  dropstar::RegisterTemplates(registry);
  brickball::RegisterTemplates(registry);
  gripjump::RegisterTemplates(registry);
  language::RegisterTemplates(registry);
  video::RegisterTemplates(registry);
  records::RegisterTemplates(registry);  // UI_Score
  cadence::RegisterTemplates(registry);
  account::RegisterTemplates(registry);
  flow::RegisterTemplates(registry);
  menus::RegisterTemplates(registry);
}
