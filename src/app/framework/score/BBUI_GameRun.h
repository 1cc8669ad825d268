#pragma once
// The score display of Brick Ball; its end control replaces the game by the game's end-of-game panel.
#include "app/framework/score/GameRunDisplay.h"

class BBUI_GameRun : public GameRunDisplay {
 public:
  void OnEndGame();
};
