#pragma once
// The confirmation laid over the registration screen before an account is deleted.
#include <functional>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

class UI_SignOutPop : public engine::Component {
 public:
  engine::Text* Yes = nullptr;
  engine::Text* No = nullptr;
  engine::Text* SignOutMsg = nullptr;
  std::function<void()> SignOutFun;

  void Awake() override;
  void SetSignOutFun(std::function<void()> fun) { SignOutFun = std::move(fun); }
  void OnYes();
  void OnNo();
};
