#pragma once
// The score display of Drop Star; its end control replaces the game by the game's end-of-game panel.
#include "app/framework/score/GameRunDisplay.h"

class DSUI_GameRun : public GameRunDisplay {
 public:
  void OnEndGame();
};
