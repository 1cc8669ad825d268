/*
 * Each frame compares both slots' readings with the ones kept from the frame before; the two edge
 * memories are separate but drive the same bird, and a missing slot reads as 0.
 */
#include "app/games/flappybird/FB_BirdGrip.h"

#include "app/framework/score/GameSlots.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void FB_BirdGrip::Awake() {
  dataMode = GameSlots::DataMode(scene(), 1);
  dataMode_2 = GameSlots::DataMode(scene(), 2);
}

void FB_BirdGrip::Update() {
  engine::GameObject* o = gameObject().Find("Bird");
  FB_Bird* bird = o ? o->GetComponent<FB_Bird>() : nullptr;
  const int32_t now1 = dataMode ? dataMode->gameData : 0;
  const int32_t now2 = dataMode_2 ? dataMode_2->gameData : 0;
  if (now1 == 1 && dataLast == 0 && bird) bird->BirdFly(jump_speed, acc);
  // Stored even when no bird was found, so an old squeeze is not replayed later.
  dataLast = now1;
  if (now2 == 1 && dataLast_2 == 0 && bird) bird->BirdFly(jump_speed, acc);
  dataLast_2 = now2;
}
