#include "app/framework/score/DSUI_GameRun.h"

#include "app/framework/score/GameEndSwitch.h"

void DSUI_GameRun::OnEndGame() { score::SwitchToGameEnd(GameMainObject(), log(), "DSUI_GameRun"); }
