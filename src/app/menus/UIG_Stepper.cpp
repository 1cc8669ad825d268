/*
 * Adds stepper games and calibration to the shared menu. Both handlers check slot 1 first and show
 * the prompt instead of going on; a chosen game is then recorded in PW_Score before its screen
 * replaces the menu.
 */
#include "app/menus/UIG_Stepper.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "app/menus/E_MenuGames.h"
#include "app/menus/MenuAccount.h"
#include "engine/Log.h"

void UIG_Stepper::Awake() {
  UIG_GameMenu::Awake();
  if (CalibrateDevice) CalibrateDevice->text = UI_Language::CalibrateDevice;
}

void UIG_Stepper::OnSlectGmae(const std::string& game) {
  if (!menus::SlotOneConnected()) {
    Prompt();
    return;
  }
  log().Info(game);
  PW_Score::sportType = "Stepper";
  PW_Score::gameType = game;
  if (game == E_StepperGame::PlaneWar) OpenGame(p_PlaneWar);
  else if (game == E_StepperGame::FlappyBird) OpenGame(p_FlappyBird);
  else if (game == E_StepperGame::DropStar) OpenGame(p_DropStar);
  else if (game == E_StepperGame::BrickBall) OpenGame(p_BrickBall);
  else Lock();
}

void UIG_Stepper::OnAdjust() {
  if (!menus::SlotOneConnected()) {
    Prompt();
    return;
  }
  // Calibration is not a game, so PW_Score keeps its earlier sport and game words.
  OpenGame(p_Adjust);
}
