#pragma once
// What a player sees of Flappy Bird: the bird drifting toward the ground and the next bar pair coming down. It
// flaps (a squeeze, or a step to the other side) when the bird will have drifted past the gap's middle by the
// time the flap comes, so the bird's swing stays inside the gap.
#include "app/framework/PlayerSight.h"
#include "engine/Component.h"

class FB_PlayerSight : public engine::Component, public PlayerSight {
 public:
  static constexpr float kSqueezeSeconds = 0.12f;
  // How far (in W) a flap may come late: some 0.04 s at the bird's usual speed.
  static constexpr float kTimingMargin = 0.02f;

  std::optional<float> SteerTo(const PlayerJudgement&) const override { return std::nullopt; }
  float SqueezeFor(const PlayerJudgement& j) const override;
};
