/*
 * Sets the game up in Awake: frame rate, music, the score's labels and the controller object
 * chosen by slot 1's mode. Both ways of ending go through the one end_ member, which is what keeps
 * the end panel from being asked for twice.
 */
#include "app/games/flappybird/FB_GameMain.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/flappybird/FB_Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

void FB_GameMain::Awake() {
  scene().SetTargetFrameRate(100);
  dataMode = GameSlots::DataMode(scene(), 1);
  if (auto* audio = FB_Audio::Instance(scene())) audio->PlayBackgroundMusic();
  const std::string mode = GameSlots::GameMode(scene(), 1);
  // Opened without its menu (the runner, a shortcut): the words the menu would have set, so no upload is blank.
  if (PW_Score::gameType.empty()) PW_Score::gameType = "FlappyBird";
  if (PW_Score::sportType.empty() && (mode == "Stepper" || mode == "HandGrip")) PW_Score::sportType = mode;
  // Any mode other than "Stepper", an empty one included, gets the grip controller.
  controller_ = Prefab_Manage::AddObject(&gameObject(), mode == "Stepper" ? p_Stepper : p_Grip);
  if (!controller_) log().Error("FlappyBird: no bird controller could be built; the bird answers taps only");
}

void FB_GameMain::GamenEnd() { end_.EndNow(*this, p_GameEnd); }

void FB_GameMain::EndAfterCrash(double delay) { end_.EndAfter(*this, p_GameEnd, delay); }
