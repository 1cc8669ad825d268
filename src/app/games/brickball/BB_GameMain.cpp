#include "app/games/brickball/BB_GameMain.h"

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

void BB_GameMain::Awake() {
  scene().SetTargetFrameRate(100);
  // Opened without its menu (the runner, a shortcut): the words the menu would have set, so no upload is blank.
  if (PW_Score::gameType.empty()) PW_Score::gameType = kGameType;
  const std::string mode = GameSlots::GameMode(scene(), 1);
  if (PW_Score::sportType.empty() && (mode == "Stepper" || mode == "HandGrip")) PW_Score::sportType = mode;
}

void BB_GameMain::OnEndGame() { end_.EndNow(*this, p_GameEnd); }

// The display's end control switches the object away itself, so a main object on its way out has ended too.
bool BB_GameMain::HasEnded() const { return end_.Asked() || IsDestroying(); }
