#include "app/games/dropstar/DS_PlayerSight.h"

#include <algorithm>

#include "app/games/dropstar/DS_Ball.h"
#include "app/games/dropstar/DS_Obstacle.h"
#include "engine/GameObject.h"

std::optional<float> DS_PlayerSight::SteerTo(const PlayerJudgement& j) const {
  const engine::GameObject* ballObject = gameObject().Find("Ball");
  const engine::GameObject* rows = gameObject().Find("Obstacles");
  if (!ballObject || !rows || !ballObject->GetComponent<DS_Ball>()) return std::nullopt;
  const engine::Vec3 ball = ballObject->transform().Position();
  const float ballSize = ballObject->transform().localScale.x;
  const DS_Obstacle* next = nullptr;
  float nextY = 0;
  for (auto* c : rows->transform().Children()) {
    const auto* row = c->gameObject().GetComponent<DS_Obstacle>();
    if (!row || c->gameObject().IsDestroying()) continue;
    const float y = c->Position().y;
    if (y > ball.y + ballSize) continue;
    if (!next || y > nextY) {
      next = row;
      nextY = y;
    }
  }
  if (!next) return std::nullopt;
  const float room = std::max(0.f, (next->gapWidth - ballSize) / 2);
  // The rows' place that puts the gap's middle under the star (which falls straight down at x = ball.x).
  return ball.x - next->gapCentre + j.misjudge * room;
}
