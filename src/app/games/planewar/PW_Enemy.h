#pragma once
// An enemy plane: enters above the top edge, jitters sideways high up and drifts to the middle lower down,
// explodes when shot down (one point) or when it rams the plane (no point), and leaves below the bottom edge.
#include <cstdint>
#include <random>

#include "engine/Component.h"
#include "engine/Template.h"

class PW_Enemy : public engine::Component {
 public:
  static constexpr const char* kTag = "PW_Enemy";

  engine::Template p_explosion;
  float y_speed = -2;
  int32_t LiefCount = 0;
  float screenHeight = 0;
  float x_max = 0;
  float x = 0;
  float x_speed = 0;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void SetLief(int32_t n) { LiefCount = n; }
  // True once it has exploded; later contacts in the same step change nothing.
  bool IsDown() const { return down_; }

 private:
  float Uniform(float lo, float hi);
  void _Explosion();

  bool down_ = false;
  std::mt19937* rng_ = nullptr;
  std::mt19937 ownRng_{std::random_device{}()};
};
