#pragma once
// The ball: bounces off the side and top edges, doubles its speed in the upper half of the screen, breaks the
// bricks it meets (a point each) and is sent back up by the paddle at an angle set by where it hit. Passing
// the bottom edge ends the game.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

#include "engine/WeakRef.h"

class BB_GameMain;
namespace engine {
class Rigidbody2D;
}

class BB_Ball : public engine::Component {
 public:
  static constexpr const char* kName = "BB_Ball";
  static constexpr float kStartSpeed = 3;
  static constexpr float kSize = 0.05f;     // of the half width: the ball's diameter
  static constexpr float kStartHeight = -0.7f;  // of the half height

  float screenWidth = 1;
  float speed = kStartSpeed;
  float pos_y_last = 0;
  float x_max = 1;
  float y_max = 1;

  void Awake() override;
  void Update() override;
  void OnContactEnter(const engine::Contact& contact) override;

  engine::Vec2 Velocity() const;
  void SetVelocity(engine::Vec2 v);

  // Which way a brick sends the ball back, from the ball's place one step before relative to the brick's
  // centre: true reverses the horizontal speed, false the vertical. The sectors lie at multiples of pi/4.
  static bool FromTheSide(float dx, float dy);

 private:
  void HitBrick(engine::GameObject& brick, const engine::Contact& contact);
  void HitPaddle(engine::GameObject& paddle);
  void End();
  engine::Rigidbody2D* body_ = nullptr;
  engine::WeakRef<BB_GameMain> main_;
  // Several bricks met in one physics step bounce the ball once per axis, all judged on the velocity the
  // ball came in with: two bricks side by side must not cancel each other's bounce.
  int64_t contactStep_ = -1;
  engine::Vec2 stepVelocity_;
  bool flipX_ = false, flipY_ = false;
};
