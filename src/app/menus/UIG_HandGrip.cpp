/*
 * Turns a chosen game word into a screen: the selection passes the account and device checks, is
 * recorded in PW_Score, and then goes to OpenGame or Lock. The word also stays in tgt_game for
 * OnCheck, which may answer later.
 */
#include "app/menus/UIG_HandGrip.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/PW_Score.h"
#include "app/menus/E_MenuGames.h"
#include "app/menus/MenuAccount.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

void UIG_HandGrip::Awake() {
  UIG_GameMenu::Awake();
  scene().shell().SetKeepScreenOn(true);
}

void UIG_HandGrip::OnSlectGmae(const std::string& game) {
  // The built-in account skips both the lock flag and the slot check.
  if (!menus::IsBuiltInAccount(scene())) {
    if (web_test_lock) return;
    if (!menus::SlotOneConnected()) {
      Prompt();
      return;
    }
  }
  log().Info(game);
  // Both words are set before OpenGame, so the new screen finds them already in place.
  PW_Score::sportType = "HandGrip";
  PW_Score::gameType = game;
  tgt_game = game;
  if (game == E_HandGripGame::PlaneWar) OpenGame(p_PlaneWar);
  else if (game == E_HandGripGame::FlappyBird) OpenGame(p_FlappyBird);
  else if (game == E_HandGripGame::GripJump) OpenGame(p_GripJump);
  else if (game == E_HandGripGame::DouYin) OpenGame(p_DouYin);
  else if (game == E_HandGripGame::TikTok) OpenGame(p_TikTok);
  else Lock();
}

void UIG_HandGrip::OnCheck(const std::string& data) {
  // Any remembered game other than DouYin leads to p_TikTok here.
  if (data == "ok") OpenGame(tgt_game == E_HandGripGame::DouYin ? p_DouYin : p_TikTok);
  else Lock();
  web_test_lock = false;
}
