#include "app/games/dropstar/DS_Obstacles.h"

#include <algorithm>
#include <cmath>

#include "app/framework/PW_Calibration.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/dropstar/DS_GameMain.h"
#include "app/games/dropstar/DS_Obstacle.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

void DS_Obstacles::Awake() {
  dataMode = GameSlots::DataMode(scene(), 1);
  const PW_Calibration c = PW_Calibration::Load(scene().prefs(), log());
  x_offset = c.x_offset;
  x_scale = c.x_scale;
  screenWidth = DS_GameMain::CourseOf(gameObject()).halfWidth;
  if (PW_Calibration::IsStored(scene().prefs()) && scene().ScreenHeight() > 0) {
    const float aspect = static_cast<float>(scene().ScreenWidth()) / static_cast<float>(scene().ScreenHeight());
    courseRatio = screenWidth / (PW_Calibration::kViewHalfHeight * aspect);
  }
  const auto* settings = scene().services().Get<Settings>();
  if (auto seed = settings ? settings->GetSeed("dsSeed") : std::nullopt)
    rng_.seed(*seed);
  else
    rng_.seed(std::random_device{}());
}

float DS_Obstacles::Target() const {
  const float reading = dataMode ? static_cast<float>(dataMode->gameData) : 0.f;
  return std::clamp((reading - x_offset) * x_scale * courseRatio, -screenWidth, screenWidth);
}

double DS_Obstacles::ReadingAt(float x) const { return x / (x_scale * courseRatio) + x_offset; }

void DS_Obstacles::Update() {
  if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>())
    body->velocity = {4 * scene().input().GetAxisRaw("Horizontal"), 0};
}

void DS_Obstacles::FixedUpdate() {
  const float target = Target();
  for (auto* child : gameObject().transform().Children())
    if (auto* row = child->gameObject().GetComponent<DS_Obstacle>()) row->MoveX(target);
  pos_count += std::fabs(target - pos_last);
  // Travel in both directions adds up. What the crossing step has beyond the full width is
  // dropped.
  if (pos_count > 2 * screenWidth) {
    pos_count = 0;
    PW_Score::SportCount += 1;
  }
  pos_last = target;
}

void DS_Obstacles::AddObstacle(float y) {
  std::uniform_real_distribution<float> offset(-0.2f, 0.2f), width(0.3f, 0.5f);
  // Separate statements fix the order of the draws, so one seed gives one course.
  const float r = offset(rng_);
  const float dx = width(rng_);
  // Flips before use: the first call makes it 1, which puts the first gap on the right.
  direction = 1 - direction;
  const float side = direction == 1 ? 0.3f : -0.3f;
  engine::GameObject* o = Prefab_Manage::AddObject(&gameObject(), p_Obstacle);
  auto* row = o ? o->GetComponent<DS_Obstacle>() : nullptr;
  if (!row) return;
  // The gap's centre lies 0.1 to 0.5 of the full width from the middle, and Target reaches half
  // the width either way, so each gap can be brought to the ball at x = 0. Widening the ranges
  // could break that.
  row->SetPos(side + r, dx, y, 2 * screenWidth);
  // A row added mid-step joins the others where they stand, not at the centre for a frame.
  row->MoveX(pos_last);
}
