#pragma once
// Drops a new bar pair whenever more than 2.5 s of frame time have gathered; the first comes in the first frame.
#include <random>

#include "engine/Component.h"
#include "engine/Template.h"

class FB_AddPipe : public engine::Component {
 public:
  static constexpr float kInterval = 2.5f;
  engine::Template p_Pipe;
  float time = 10;

  void Awake() override;
  void Update() override;
  // Seeded from the setting "fbSeed" when it is set, so a play can be repeated.
  std::mt19937& Rng() { return rng_; }

 private:
  std::mt19937 rng_;
};
