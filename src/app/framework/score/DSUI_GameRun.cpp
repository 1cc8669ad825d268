#include "app/framework/score/DSUI_GameRun.h"

#include "app/framework/score/GameEndSwitch.h"
#include "app/framework/score/GameHooks.h"
#include "engine/GameObject.h"

void DSUI_GameRun::OnEndGame() {
  // A game with its own end goes through it, so the control pressed in the frame the course ends makes one panel.
  if (engine::GameObject* main = GameMainObject())
    for (auto& c : main->Components())
      if (auto* game = dynamic_cast<EndableGame*>(c.get())) {
        game->OnEndGame();
        return;
      }
  score::SwitchToGameEnd(GameMainObject(), log(), "DSUI_GameRun");
}
