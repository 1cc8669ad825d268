#include "app/menus/UIG_Cadence.h"

#include "app/framework/score/PW_Score.h"
#include "app/menus/E_MenuGames.h"
#include "app/menus/MenuAccount.h"
#include "engine/Log.h"

void UIG_Cadence::OnSlectGmae(const std::string& game) {
  if (web_test_lock) return;
  if (!menus::SlotOneConnected()) {
    Prompt();
    return;
  }
  log().Info(game);
  // The sport word is set by the score panel of the run or ride screen, which knows which of the two it is.
  PW_Score::gameType = game;
  if (game == E_CadenceGame::Run) OpenGame(p_Run);
  else if (game == E_CadenceGame::Rider) OpenGame(p_Rider);
  else Lock();
}
