/*
 * Turns the device reading into the paddle's place and a movement count. Awake loads the
 * calibration, Start fetches slot 1's data, and each FixedUpdate calibrates, clamps and smooths
 * the reading before moving the paddle and passing the same smoothed value to Travel.
 */
#include "app/games/brickball/BB_Capsule.h"

#include <algorithm>
#include <cmath>

#include "app/framework/PW_Calibration.h"
#include "app/framework/PW_FilterSteps.h"
#include "app/framework/PW_View.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/brickball/BB_GameMain.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void BB_Capsule::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  screenWidth = view.halfWidth;
  // Lying on its side: long across the screen, thin upwards.
  transform().localScale = {kLength * view.halfWidth, kThickness * view.halfWidth, 0.05f * view.halfWidth};
  pos_y = kHeight * view.halfHeight;
  transform().SetPosition({0, pos_y, 0});
  filter.SetBandwidth(kBandwidth);
  const PW_Calibration c = PW_Calibration::Load(scene().prefs(), log());
  x_offset = c.x_offset;
  x_scale = c.x_scale;
}

void BB_Capsule::Start() {
  dataMode = GameSlots::DataMode(scene(), 1);
  main_ = engine::WeakRef<BB_GameMain>(gameObject().GetComponentInParent<BB_GameMain>());
}

void BB_Capsule::FixedUpdate() {
  if (main_ && main_->HasEnded()) return;
  // Without device data the reading is 0, which still goes through the calibration.
  const float reading = dataMode ? static_cast<float>(dataMode->gameData) : 0.f;
  const float target = std::clamp((reading - x_offset) * x_scale, -screenWidth, screenWidth);
  const float c = pw_filter::RunStable(filter, time().deltaTime, target);
  // The factor 0.8 applies to the picture only: at a half width of 5, a smoothed value of 5 puts
  // the paddle at 4, while Travel measures the full 5.
  transform().SetPosition({pos_scare * c, pos_y, 0});
  Travel(c);
}

void BB_Capsule::Travel(float c) {
  pos_count += std::fabs(c - pos_last);
  // Travel in both directions adds up. At a half width of 5, 11 units count one movement, and the
  // 1 unit above 10 is dropped.
  if (pos_count > 2 * screenWidth) {
    pos_count = 0;
    PW_Score::SportCount += 1;
  }
  pos_last = c;
}
