/*
 * Ends the game through the first EndableGame component of the main object; without one, it only
 * logs a warning.
 */
#include "app/framework/score/PWUI_GameRun.h"

#include "app/framework/score/GameHooks.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

void PWUI_GameRun::OnEndGame() {
  if (engine::GameObject* main = GameMainObject())
    for (auto& c : main->Components())
      if (auto* game = dynamic_cast<EndableGame*>(c.get())) {
        game->OnEndGame();
        return;
      }
  log().Warning("PWUI_GameRun: no game two levels up to end");
}
