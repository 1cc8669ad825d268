#pragma once
// Plane War's score display; its end control ends the game through the game's own end operation.
#include "app/framework/score/GameRunDisplay.h"

class PWUI_GameRun : public GameRunDisplay {
 public:
  void OnEndGame();
};
