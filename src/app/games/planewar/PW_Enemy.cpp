/*
 * Drops an enemy from just above the view while random sideways steering makes it weave, and
 * removes it below the bottom edge. Bullets wear it down and score when it falls; touching the
 * plane destroys it at once without a score. Both endings go through _Explosion, whose down_ flag
 * stops further movement and contacts.
 */
#include "app/games/planewar/PW_Enemy.h"

#include <algorithm>

#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_AudioPlay.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/framework/PW_View.h"
#include "app/games/planewar/PW_bullet.h"
#include "app/games/planewar/Pre_Explosion.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

float PW_Enemy::Uniform(float lo, float hi) {
  std::uniform_real_distribution<float> d(lo, hi);
  // Draws from the game's shared generator when a PW_GameMain is among the parents, otherwise from
  // the enemy's own.
  return d(rng_ ? *rng_ : ownRng_);
}

void PW_Enemy::Awake() {
  scene().SetTargetFrameRate(100);
  if (auto* main = gameObject().GetComponentInParent<PW_GameMain>()) rng_ = &main->Rng();
  const PW_View view = PW_View::Of(gameObject());
  screenHeight = view.halfHeight + transform().localScale.y / 2;
  // An enemy wider than the view gets 0 here, since a negative limit would give Uniform a reversed
  // range.
  x_max = std::max(0.f, (view.Width() - transform().localScale.x) / 2);
  x = Uniform(-x_max, x_max);
  transform().SetPosition({x, screenHeight, 0.1f});
  if (auto* body = gameObject().GetComponent<engine::Rigidbody2D>()) body->velocity = {0, y_speed};
}

void PW_Enemy::FixedUpdate() {
  if (down_) return;
  const float dt = time().deltaTime;
  const engine::Vec3 p = transform().Position();
  const float ty = p.y + y_speed * dt;
  // Outside the side limits a strong spring and damping pull x back; inside, the pull is weak.
  const float s = (x < -x_max || x > x_max) ? -40 * x - 20 * x_speed : -0.1f * x - 0.1f * x_speed;
  // Above y = 1 the noise of up to 100 makes the enemy swerve; below it, stronger damping and
  // noise of up to 3 steady its course.
  const float a = ty > 1 ? s + Uniform(-100, 100) : s + (-0.1f * x - x_speed) + Uniform(-3, 3);
  x_speed += a * dt;
  x += x_speed * dt;
  // The shown position follows x gradually: a step of 0.02 s closes 6 percent of the gap.
  const float f = std::clamp(3 * dt, 0.f, 1.f);
  transform().SetPosition({p.x + (x - p.x) * f, p.y + (ty - p.y) * f, p.z});
  if (transform().Position().y < -screenHeight) gameObject().Destroy();
}

void PW_Enemy::OnTriggerEnter(engine::Collider& other) {
  if (down_) return;
  engine::GameObject& o = other.gameObject();
  if (o.tag == "PW_Plane") {
    _Explosion();
    gameObject().Destroy();
    return;
  }
  if (o.tag != "PW_Bullet") return;
  auto* bullet = o.GetComponent<PW_bullet>();
  if (bullet && bullet->spent) return;
  // Marking the bullet makes it count for one hit only, even if it touches another enemy too.
  if (bullet) bullet->spent = true;
  o.Destroy();
  LiefCount -= 1;
  // A LiefCount of 2 survives two hits and falls to the third, which takes it to -1.
  if (LiefCount >= 0) return;
  _Explosion();
  PW_Score::GameScore += 1;
  gameObject().Destroy();
}

void PW_Enemy::_Explosion() {
  down_ = true;
  if (auto* audio = PW_AudioPlay::Instance(scene())) audio->PlayBoom();
  if (!p_explosion) return;
  const engine::Vec3 p = transform().Position();
  // The explosion is placed under the enemy's parent, so it isn't destroyed along with the enemy.
  engine::GameObject* e = scene().Instantiate(p_explosion, gameObject().Parent());
  if (!e) return;
  if (auto* ex = e->GetComponent<Pre_Explosion>()) ex->PlaceAt(p.x, p.y);
}
