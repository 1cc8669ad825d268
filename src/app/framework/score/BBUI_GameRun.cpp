/*
 * Hands the main object to the shared switch, with its own name for the warning.
 */
#include "app/framework/score/BBUI_GameRun.h"

#include "app/framework/score/GameEndSwitch.h"

void BBUI_GameRun::OnEndGame() { score::SwitchToGameEnd(GameMainObject(), log(), "BBUI_GameRun"); }
