#pragma once
// What both Plane War controllers share: the plane child "PW_Plane" and the end callback passed on from the
// plane's explosion to the game.
#include <functional>

#include "engine/Component.h"

class PW_Plane;

class PW_PlaneControl : public engine::Component {
 public:
  static constexpr const char* kPlaneName = "PW_Plane";

  std::function<void()> EndGameFun;
  PW_Plane* plane = nullptr;

  void SetEndGameFun(std::function<void()> fun) { EndGameFun = std::move(fun); }
  void OnEndGame();

 protected:
  // Finds the plane and makes this controller's OnEndGame the plane's end callback; false without a plane.
  bool AttachPlane();
};
