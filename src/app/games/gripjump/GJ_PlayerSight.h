#pragma once
// What a player sees of Grip Jump: the jumper standing on its block and the next block. It squeezes for as long
// as the jump to the next block's middle needs, misjudging the distance by up to that block's half width.
#include "app/framework/PlayerSight.h"
#include "engine/Component.h"

class GJ_PlayerSight : public engine::Component, public PlayerSight {
 public:
  std::optional<float> SteerTo(const PlayerJudgement&) const override { return std::nullopt; }
  float SqueezeFor(const PlayerJudgement& j) const override;
};
