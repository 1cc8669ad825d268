/*
 * Moves the bird along x at a fixed height, with pos_x held as a fraction of the view's width.
 * BirdFly sets speed and acceleration; each FixedUpdate integrates them, applies the two limits
 * and lets Place write position and tilt. Trigger contacts either score or pass the crash on to
 * FB_GameMain.
 */
#include "app/games/flappybird/FB_Bird.h"

#include <cmath>

#include "app/device/BleMock.h"
#include "app/device/BleMockInput.h"
#include "app/framework/PW_View.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/games/flappybird/FB_GameMain.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

// Turns the slope into degrees, with 57 as the rounded factor from radians: speed 0 gives 90,
// speed 1 about 45 and speed -1 about 135.
float FB_Bird::AngleFor(float speed) { return std::atan(-speed) * 57.f + 90.f; }

void FB_Bird::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  screenWidth = view.Width();
  transform().localScale = {0.25f * screenWidth, 0.25f * screenWidth, 1};
  pos_y = -0.5f * view.halfHeight;
  // FB_Base's strip begins at 0.4 of the width, so the resting bird's centre stays 0.0375 short of
  // it.
  ground_x = 0.3625f;
  transform().SetPosition({ground_x * screenWidth, pos_y, 0});
}

void FB_Bird::Update() {
  if (scene().input().GetMouseButtonDown(0) && !TapIsTheSimulatedGrip()) BirdFly(jump_speed, acc);
}

// True only with an enabled BleMockInput whose mock is in Grip mode; Update then leaves the tap
// alone.
bool FB_Bird::TapIsTheSimulatedGrip() const {
  const auto* bridge = scene().FindObjectOfType<BleMockInput>();
  return bridge && bridge->enabled && bridge->mock && bridge->mock->Mode() == SimDeviceMode::Grip;
}

void FB_Bird::FixedUpdate() {
  const float dt = time().deltaTime;
  speed += acc * dt;
  pos_x += speed * dt;
  if (pos_x >= ground_x) {
    pos_x = ground_x;
    speed = 0;
  }
  if (pos_x < kLeftLimit) {
    pos_x = kLeftLimit;
    // Only leftward speed is cancelled, so a bird already moving back to the right isn't held at
    // the limit.
    if (speed < 0) speed = 0;
  }
  Place();
}

void FB_Bird::Place() {
  transform().SetPosition({pos_x * screenWidth, pos_y, 0});
  transform().SetEulerAngles({0, 0, AngleFor(speed)});
}

// Replaces the speed instead of adding to it, so quick repeats don't build up. Each call counts as
// one exercise movement, even without a sound player.
void FB_Bird::BirdFly(float f_speed, float f_acc) {
  speed = f_speed;
  acc = f_acc;
  if (auto* audio = FB_Audio::Instance(scene())) audio->PlaySwoosh();
  PW_Score::SportCount += 1;
}

void FB_Bird::OnTriggerEnter(engine::Collider& other) {
  const std::string& name = other.gameObject().name;
  log().Debug(name);
  auto* audio = FB_Audio::Instance(scene());
  // Whatever lacks "Pipe" in its name counts as a crash, so a new harmless trigger needs its own
  // branch here.
  if (name.find("Pipe") != std::string::npos) {
    if (audio) audio->PlayPoint();
    PW_Score::GameScore += 1;
    return;
  }
  if (audio) audio->PlayHit();
  GameEnd();
}

// Expects the bird under a controller that is itself under the main object; moving it in the tree
// breaks the ending.
void FB_Bird::GameEnd() {
  engine::GameObject* controller = gameObject().Parent();
  engine::GameObject* mainObject = controller ? controller->Parent() : nullptr;
  auto* main = mainObject ? mainObject->GetComponent<FB_GameMain>() : nullptr;
  if (!main) {
    log().Warning("FB_Bird: no FB_GameMain two levels up; the crash ends nothing");
    return;
  }
  main->EndAfterCrash(kCrashDelay);
}
