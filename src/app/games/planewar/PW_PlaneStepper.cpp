#include "app/games/planewar/PW_PlaneStepper.h"

#include <algorithm>

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/PW_Calibration.h"
#include "app/framework/PW_FilterSteps.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/framework/PW_View.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void PW_PlaneStepper::Awake() {
  screenWidth = PW_View::Of(gameObject()).halfWidth;
  const PW_Calibration c = PW_Calibration::Load(scene().prefs(), log());
  x_offset = c.x_offset;
  x_scale = c.x_scale;
}

void PW_PlaneStepper::Start() {
  dataMode = GameSlots::DataMode(scene(), 1);
  AttachPlane();
  screenWidth = PW_View::Of(gameObject()).halfWidth;
}

void PW_PlaneStepper::FixedUpdate() {
  const float dt = time().deltaTime;
  const float reading = dataMode ? static_cast<float>(dataMode->gameData) : 0.f;
  // With an offset of 100 and a scale of 0.02, a reading of 300 gives 4; screenWidth holds half
  // the width, so the limits lie at the two edges.
  const float target = std::clamp((reading - x_offset) * x_scale, -screenWidth, screenWidth);
  const float p = pw_filter::RunStable(filter, dt, target);
  CountStep(p);
  if (plane) plane->MovePos(p);
  t_shoot += dt;
  if (t_shoot > kShootInterval) {
    t_shoot = 0;
    if (plane) plane->Shoot();
  }
}

// StepFlag holds the side reached last. With a half width of 8 the thresholds are 2.4 and -2.4;
// wobbling around one of them counts once, because the next count needs the opposite side. It
// starts as "left", so the first count comes on the right.
void PW_PlaneStepper::CountStep(float p) {
  const float a = kSwingFraction * screenWidth;
  if (p >= a && StepFlag == "left") {
    PW_Score::SportCount += 1;
    StepFlag = "right";
  } else if (p <= -a && StepFlag == "right") {
    PW_Score::SportCount += 1;
    StepFlag = "left";
  }
}
