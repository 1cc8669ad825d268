/*
 * Turns the readings of two slots into shots and counted movements, and steers without the player.
 * Start fetches the device states and attaches the plane; each FixedUpdate compares the new
 * readings with the previous ones, lets AutoTrack move the plane, and then stores the readings. A
 * slot without a device reads as 0 and so never fires.
 */
#include "app/games/planewar/PW_PlaneGrip.h"

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/PW_FilterSteps.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/protocol/BleDataMode_t.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void PW_PlaneGrip::Start() {
  decice_1 = GameSlots::DataMode(scene(), 1);
  decice_2 = GameSlots::DataMode(scene(), 2);
  AttachPlane();
}

void PW_PlaneGrip::FixedUpdate() {
  const int32_t now1 = decice_1 ? decice_1->gameData : 0;
  const int32_t now2 = decice_2 ? decice_2->gameData : 0;
  if (now1 == 1 && dataLast_1 == 0) {
    if (plane) plane->Shoot();
    PW_Score::SportCount += 1;
  }
  if (now2 == 1 && dataLast_2 == 0) {
    if (plane) plane->Shoot();
    PW_Score::SportCount += 1;
  }
  AutoTrack(time().deltaTime);
  // Stored only after the comparisons above: a grip held at 1 fires once and must return to 0
  // before it can fire again.
  dataLast_1 = now1;
  dataLast_2 = now2;
}

void PW_PlaneGrip::AutoTrack(float dt) {
  if (!plane || !gameObject().Parent()) return;
  engine::GameObject* container = gameObject().Parent()->Find("Enemy");
  if (!container) return;
  // The oldest piece still in play; one already going away at the end of this frame is no target.
  engine::GameObject* first = nullptr;
  for (auto* c : container->transform().Children())
    if (!c->gameObject().IsDestroying()) {
      first = &c->gameObject();
      break;
    }
  if (!first) return;
  const engine::Vec3 e = first->transform().Position();
  const float d = e.y - plane->y;
  // The nearer the enemy, the faster the filter follows: a height difference of 8 gives 0.25 and
  // one of 4 gives 0.5. From 2 downwards, also for an enemy below the plane, it stays at 2, which
  // avoids dividing by zero.
  filter.SetBandwidth(d > 2 ? 2 / d : 2);
  plane->MovePos(pw_filter::RunStable(filter, dt, e.x));
}
