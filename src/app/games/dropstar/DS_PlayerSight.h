#pragma once
// What a player sees of Drop Star: the star falling and the next row below it. It slides the rows so that row's
// gap comes under the star, misjudged by up to the room the gap leaves around the star.
#include "app/framework/PlayerSight.h"
#include "engine/Component.h"

class DS_PlayerSight : public engine::Component, public PlayerSight {
 public:
  std::optional<float> SteerTo(const PlayerJudgement& j) const override;
  float SqueezeFor(const PlayerJudgement&) const override { return 0; }
};
