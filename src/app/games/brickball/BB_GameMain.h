#pragma once
// Brick Ball's main object: asks for 100 frames per second and replaces itself by the end-of-game panel exactly
// once, whether the ball's miss, the score display's end control or both in one frame ask for it.
#include "app/framework/GameEndOnce.h"
#include "app/framework/score/GameHooks.h"
#include "engine/Component.h"
#include "engine/Template.h"

class BB_GameMain : public engine::Component, public GameEndSource {
 public:
  static constexpr const char* kGameType = "BrickBall";

  engine::Template p_GameEnd;

  void Awake() override;
  void OnEndGame();
  const engine::Template& GameEndTemplate() const override { return p_GameEnd; }
  // True once the end was asked for by any route; the pieces stop scoring and counting from then on.
  bool HasEnded() const;

 private:
  GameEndOnce end_;
};
