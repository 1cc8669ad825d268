#pragma once
// The mode selector: replaces itself at once by the menu of the device mode last stored under "gameMode".
// The choice rests on the stored mode, so after a restart the last device's menu opens before it reconnects.
#include <string>

#include "engine/Component.h"
#include "engine/Template.h"

class UIG_ModeSlect : public engine::Component {
 public:
  engine::Template p_UIG_None;
  engine::Template p_UIG_JumpJump;
  engine::Template p_UIG_Stepper;
  engine::Template p_UIG_HandGrip;
  engine::Template p_UIG_Cadence;

  // The template for a stored mode and user name (the built-in account gets the hand-grip menu).
  const engine::Template& Choose(const std::string& gameMode, bool builtInAccount) const;
  void Start() override;
};
