#pragma once
// The bird, laid on its side: it keeps its height, a constant pull drags it right towards the ground strip and
// every flap throws it back left. Flying through a bar pair's gap scores; a bar or the ground ends the game half
// a second later while the bird stays controllable. Positions are in units of the screen's full width W.
#include "engine/Component.h"

namespace engine {
class Collider;
}

class FB_Bird : public engine::Component {
 public:
  static constexpr float kCrashDelay = 0.5f;
  // The bird's collider as a fraction of its own scale (0.25 W): 0.07 W across, so a bird resting at ground_x
  // (right edge 0.3975 W) sits just short of the strip that begins at 0.4 W: the floor stops it, bars crash it.
  static constexpr float kBodySize = 0.28f;
  // The left screen edge stops the bird, half its body inside, as a wall would: only bars and ground crash.
  static constexpr float kLeftLimit = -0.5f + 0.25f * kBodySize / 2;

  float pos_y = 0;
  float pos_x = 0;
  float screenWidth = 1;
  float ground_x = 0.3625f;
  float acc = 0.8f;
  float jump_speed = -0.5f;
  float speed = 0;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void BirdFly(float f_speed, float f_acc);
  // The turn about the screen's normal for a speed in W per second.
  static float AngleFor(float speed);

 private:
  void Place();
  // Where the simulated grip takes the pointer's button as its squeeze, a click already flaps through the grip.
  bool TapIsTheSimulatedGrip() const;
  void GameEnd();
};
