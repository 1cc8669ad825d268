#pragma once
// What a player sees of a video screen: how long the current video has been showing. It watches each one for a
// while (longer or shorter as its judgement goes) and then squeezes once, briefly, to move on.
#include "app/framework/PlayerSight.h"
#include "engine/Component.h"

class VideoGrip;

class VideoPlayerSight : public engine::Component, public PlayerSight {
 public:
  static constexpr float kWatchSeconds = 8;
  static constexpr float kSqueezeSeconds = 0.2f;  // a short squeeze: "."

  void Update() override;
  std::optional<float> SteerTo(const PlayerJudgement&) const override { return std::nullopt; }
  float SqueezeFor(const PlayerJudgement& j) const override;

 private:
  int shownPlay_ = -1;
  int shownSport_ = -1;
  float watched_ = 0;
};
