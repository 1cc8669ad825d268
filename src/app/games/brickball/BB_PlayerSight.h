#pragma once
// What a player sees of Brick Ball: the ball and the paddle. It moves the paddle to where the ball will come
// down to the paddle's height (off the side walls), misjudged by up to the paddle's half length.
#include "app/framework/PlayerSight.h"
#include "engine/Component.h"

class BB_PlayerSight : public engine::Component, public PlayerSight {
 public:
  std::optional<float> SteerTo(const PlayerJudgement& j) const override;
  float SqueezeFor(const PlayerJudgement&) const override { return 0; }
};
