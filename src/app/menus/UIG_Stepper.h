#pragma once
// The stepper menu: Plane War, Flappy Bird, Drop Star and Brick Ball, and the calibration screen, each opened
// only while slot 1 is connected.
#include <string>

#include "app/menus/UIG_GameMenu.h"

class UIG_Stepper : public UIG_GameMenu {
 public:
  engine::Template p_Adjust;
  engine::Template p_PlaneWar;
  engine::Template p_FlappyBird;
  engine::Template p_DropStar;
  engine::Template p_BrickBall;
  engine::Text* CalibrateDevice = nullptr;

  void Awake() override;
  void OnSlectGmae(const std::string& game);
  void OnAdjust();
};
