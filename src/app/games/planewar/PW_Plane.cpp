/*
 * Measures the playfield once in Awake, then keeps the plane's sideways position in x, which
 * PlaceSelf copies to the transform. Controllers move it by position (MovePos) or by velocity
 * (MoveSpeed). The first contact with an enemy sets dieFlag, after which moving and firing do
 * nothing. The explosion started then reports its end to OnEndGame, which runs EndGameFun.
 */
#include "app/games/planewar/PW_Plane.h"

#include "app/games/planewar/PW_AudioPlay.h"
#include "app/framework/PW_View.h"
#include "app/games/planewar/Pre_Explosion.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

void PW_Plane::Awake() {
  const PW_View view = PW_View::Of(gameObject());
  const float w = view.Width();
  x_max = (w - transform().localScale.x) / 2;
  // Maps the full screen range onto the reachable one: with a width of 16 and a scale of 1, x_max
  // is 7.5 and the factor 0.9375, so position 8 becomes 7.5.
  pos_scare = w > 0 ? 2 * x_max / w : 1;
  y = -0.7f * view.halfHeight;
  x = 0;
  PlaceSelf();
}

void PW_Plane::PlaceSelf() {
  const engine::Vec3 p = transform().Position();
  transform().SetPosition({x, y, p.z});
}

void PW_Plane::MovePos(float pos_x) {
  if (dieFlag) return;
  x = pos_scare * pos_x;
  PlaceSelf();
}

void PW_Plane::MoveSpeed(float speed) {
  if (dieFlag) return;
  // Past an edge only outward movement is blocked, so the plane can always turn back; x may
  // overshoot x_max by one step.
  if (!(speed > 0 && x > x_max) && !(speed < 0 && x < -x_max)) x += speed * time().deltaTime;
  PlaceSelf();
}

void PW_Plane::Shoot() {
  if (dieFlag || !p_bullet) return;
  if (auto* audio = PW_AudioPlay::Instance(scene())) audio->PlayBullet();
  engine::GameObject* b = scene().Instantiate(p_bullet, gameObject().Parent());
  if (b) b->transform().SetPosition(transform().Position());
}

void PW_Plane::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject().tag == "PW_Enemy") _Explosion();
}

void PW_Plane::_Explosion() {
  // A second enemy ramming in the same step must not start a second explosion, or the game would end twice.
  if (dieFlag) return;
  dieFlag = true;
  if (!p_explosion) return;
  engine::GameObject* e = scene().Instantiate(p_explosion, gameObject().Parent());
  if (!e) return;
  if (auto* ex = e->GetComponent<Pre_Explosion>()) {
    const engine::Vec3 p = transform().Position();
    ex->PlaceAt(p.x, p.y);
    // The explosion hangs under the plane's parent and can outlive the plane, hence the weak
    // reference.
    engine::WeakRef<PW_Plane> self(this);
    ex->SetEndFun([self] {
      if (auto* plane = self.Get()) plane->OnEndGame();
    });
  }
}

void PW_Plane::OnEndGame() {
  if (EndGameFun) EndGameFun();
}
