/*
 * Links a controller to its plane child and relays the end of the game: the plane's callback calls
 * OnEndGame here, which runs EndGameFun if one was set.
 */
#include "app/games/planewar/PW_PlaneControl.h"

#include "app/games/planewar/PW_Plane.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

void PW_PlaneControl::OnEndGame() {
  if (EndGameFun) EndGameFun();
}

bool PW_PlaneControl::AttachPlane() {
  engine::GameObject* child = gameObject().Find(kPlaneName);
  plane = child ? child->GetComponent<PW_Plane>() : nullptr;
  if (!plane) {
    log().Error(gameObject().name + ": no child \"PW_Plane\" with a plane; the controller does nothing");
    return false;
  }
  // The plane stores this callback, so it holds the controller weakly and does nothing once the
  // controller is gone.
  engine::WeakRef<PW_PlaneControl> self(this);
  plane->SetEndGameFun([self] {
    if (auto* c = self.Get()) c->OnEndGame();
  });
  return true;
}
