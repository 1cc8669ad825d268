#pragma once
// What a player sees of Plane War: the plane and the enemies coming down, and how fast each drifts. On the
// stepper it leads the lowest enemy to shoot it while keeping clear of those about to ram; with a grip it
// squeezes while an enemy is in line above the plane (the plane tracks by itself).
#include <unordered_map>

#include "app/framework/PlayerSight.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

class PW_PlayerSight : public engine::Component, public PlayerSight {
 public:
  // An enemy nearer above the plane than this (in world units) is kept clear of rather than aimed at.
  static constexpr float kDangerHeight = 2.2f;
  // Bullets hit an enemy whose centre lies within this of the plane's.
  static constexpr float kHitHalfWidth = 0.45f;
  // The plane and an enemy touch when their centres are nearer than this sideways.
  static constexpr float kRamHalfWidth = 0.8f;
  static constexpr float kBulletSpeed = 10;
  static constexpr float kSqueezeSeconds = 0.15f;

  // Notes how each enemy moved since the last frame, as an eye follows them.
  void Update() override;
  std::optional<float> SteerTo(const PlayerJudgement& j) const override;
  float SqueezeFor(const PlayerJudgement& j) const override;

 private:
  struct Track {
    engine::Vec3 at;
    float vx = 0;
    int64_t frame = 0;
  };
  std::unordered_map<const engine::GameObject*, Track> tracks_;
};
