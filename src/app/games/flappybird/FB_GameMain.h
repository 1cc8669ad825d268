#pragma once
// Flappy Bird's main object: attaches the bird's controller for the device in slot 1 and is replaced by the
// end-of-game panel exactly once, half a second after the bird's first crash.
#include "app/framework/GameEndOnce.h"
#include "app/framework/score/GameHooks.h"
#include "engine/Component.h"
#include "engine/Template.h"

class BleDataMode_t;

class FB_GameMain : public engine::Component, public GameEndSource {
 public:
  engine::Template p_GameEnd;
  engine::Template p_Stepper;
  engine::Template p_Grip;
  BleDataMode_t* dataMode = nullptr;

  void Awake() override;
  // Replaces the game by its end-of-game panel now (unless an end is already on its way).
  void GamenEnd();
  // The bird's crash: the end comes `delay` seconds later; later crashes change nothing.
  void EndAfterCrash(double delay);
  bool HasEnded() const { return end_.Asked(); }
  engine::GameObject* Controller() const { return controller_; }
  const engine::Template& GameEndTemplate() const override { return p_GameEnd; }

 private:
  GameEndOnce end_;
  engine::GameObject* controller_ = nullptr;
};
