/*
 * Each frame takes slot 1's distance from the centre and flaps when it crosses the threshold
 * opposite to StepFlag's side.
 */
#include "app/games/flappybird/FB_BirdStepper.h"

#include "app/framework/score/GameSlots.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void FB_BirdStepper::Awake() { dataMode = GameSlots::DataMode(scene(), 1); }

void FB_BirdStepper::Update() {
  engine::GameObject* o = gameObject().Find("Bird");
  FB_Bird* bird = o ? o->GetComponent<FB_Bird>() : nullptr;
  const float v = (dataMode ? static_cast<float>(dataMode->gameData) : 0.f) - kCentre;
  // A last value of 1 and a new one of 2 pass; jitter around 2 cannot flap again until -2 flips
  // the flag back.
  if (v >= kThreshold && pos_x_last < kThreshold && StepFlag == "left") {
    StepFlag = "right";
    if (bird) bird->BirdFly(jump_speed, acc);
  }
  if (v <= -kThreshold && pos_x_last > -kThreshold && StepFlag == "right") {
    StepFlag = "left";
    if (bird) bird->BirdFly(jump_speed, acc);
  }
  pos_x_last = v;
}
