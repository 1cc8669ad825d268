#pragma once
// The end-of-game panel of Flappy Bird and the other games that use it: a 3 s guard time, restarts p_GameMain.
#include "app/framework/score/GameEndPanel.h"

class FB_GameEnd : public GameEndPanel {
 public:
  static constexpr float kGuardTime = 3;
  FB_GameEnd() : GameEndPanel(kGuardTime, "FB_GameEnd") {}
  engine::Template p_GameMain;

 protected:
  const engine::Template& RestartTemplate() const override { return p_GameMain; }
  const char* RestartTemplateField() const override { return "p_GameMain"; }
};
