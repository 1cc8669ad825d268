#pragma once
// Plane War's main object: runs the 60-second clock, drops enemies in by the difficulty table, attaches the
// plane's controller for the device in slot 1, and replaces itself by the end-of-game panel exactly once.
#include <array>
#include <random>

#include "app/framework/GameEndOnce.h"
#include "app/framework/score/GameHooks.h"
#include "engine/Component.h"
#include "engine/Template.h"

class PW_GameMain : public engine::Component, public EndableGame {
 public:
  // Rows of (time in s, upper bound of the spawn interval in s); the last row's time is the game's length.
  using Curve = std::array<std::array<float, 2>, 7>;
  static constexpr Curve kCurve{{{0, 3}, {10, 2}, {20, 3}, {30, 3}, {40, 3}, {50, 4}, {60, 2}}};

  engine::Template p_enemy;
  engine::Template p_plane_grip;
  engine::Template p_plane_stepper;
  engine::Template p_GameEnd;
  float t = 0;
  float t_generator = 0;
  Curve curve = kCurve;

  void Awake() override;
  void FixedUpdate() override;
  void OnEndGame() override;

  // The spawn interval's upper bound at game time t: a row's time itself still belongs to the row before.
  static float SpawnBound(float t, const Curve& curve);
  // Randomness of this game; seeded from the setting "pwSeed" when it is set, so a run can be repeated.
  std::mt19937& Rng() { return rng_; }
  bool HasEnded() const { return end_.Asked(); }
  engine::GameObject* Controller() const { return controller_; }

 private:
  void _addEnemy();

  std::mt19937 rng_;
  GameEndOnce end_;
  engine::GameObject* controller_ = nullptr;
};
