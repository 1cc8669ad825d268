#include "app/games/brickball/BB_PlayerSight.h"

#include <cmath>

#include "app/games/brickball/BB_Ball.h"
#include "app/games/brickball/BB_Capsule.h"
#include "engine/GameObject.h"

namespace {
// Where a point moving from x at vx reaches after `t`, folded between walls at -limit and limit.
float Fold(float x, float vx, float t, float limit) {
  if (limit <= 0) return 0;
  const float span = 4 * limit;
  float p = std::fmod(x + vx * t + limit, span);
  if (p < 0) p += span;
  return p <= 2 * limit ? p - limit : 3 * limit - p;
}
}  // namespace

std::optional<float> BB_PlayerSight::SteerTo(const PlayerJudgement& j) const {
  const engine::GameObject* ballObject = gameObject().Find(BB_Ball::kName);
  const engine::GameObject* paddleObject = gameObject().Find(BB_Capsule::kName);
  const auto* ball = ballObject ? ballObject->GetComponent<BB_Ball>() : nullptr;
  const auto* paddle = paddleObject ? paddleObject->GetComponent<BB_Capsule>() : nullptr;
  if (!ball || !paddle || paddle->pos_scare <= 0) return std::nullopt;
  const engine::Vec3 b = ballObject->transform().Position();
  const engine::Vec2 v = ball->Velocity();
  float x = b.x;
  if (v.y < 0) {
    // The path's shape does not change with the speed: the doubling above the middle only shortens the time.
    const float t = (b.y - paddle->pos_y) / -v.y;
    x = Fold(b.x, v.x, t, ball->x_max);
  }
  const float halfLength = paddleObject->transform().localScale.x / 2;
  return (x + j.misjudge * halfLength) / paddle->pos_scare;
}
