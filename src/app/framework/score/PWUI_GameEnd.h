#pragma once
// Plane War's end-of-game panel: a 1.5 s guard time, restarts Plane War.
#include "app/framework/score/GameEndPanel.h"

class PWUI_GameEnd : public GameEndPanel {
 public:
  static constexpr float kGuardTime = 1.5f;
  PWUI_GameEnd() : GameEndPanel(kGuardTime, "PWUI_GameEnd") {}
  engine::Template p_PlaneWare;

 protected:
  const engine::Template& RestartTemplate() const override { return p_PlaneWare; }
  const char* RestartTemplateField() const override { return "p_PlaneWare"; }
};
