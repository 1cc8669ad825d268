#pragma once
// A one-shot explosion: plays its animation clip, runs its end callback once when the clip has finished, and
// removes itself.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class Pre_Explosion : public engine::Component {
 public:
  static constexpr const char* kEndEvent = "OnAnimationEnd";
  static constexpr float kDepth = -1.1f;

  std::function<void()> endCallBack;
  bool explosionFlag = true;

  void Awake() override;
  void Update() override;
  void OnMessage(const std::string& name) override;

  void SetEndFun(std::function<void()> fun) { endCallBack = std::move(fun); }
  void OnAnimationEnd();
  // Puts the explosion at (x, y) in the world, keeping it in front of the play.
  void PlaceAt(float x, float y);

 private:
  engine::Vec3 baseScale_{1, 1, 1};
};
