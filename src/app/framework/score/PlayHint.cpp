#include "app/framework/score/PlayHint.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceLink.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

std::string PlayHint::Text(const std::string& game, const std::string& mode, bool simulatedInput) {
  const bool grip = mode == "HandGrip";
  std::string how;
  if (game == "PlaneWar") how = grip ? UI_Language::HintPlaneWarGrip : UI_Language::HintPlaneWarStepper;
  else if (game == "FlappyBird") how = grip ? UI_Language::HintFlappyBirdGrip : UI_Language::HintFlappyBirdStepper;
  else if (game == "BrickBall") how = UI_Language::HintBrickBall;
  else if (game == "DropStar") how = UI_Language::HintDropStar;
  else if (game == "GripJump") how = UI_Language::HintGripJump;
  if (how.empty()) return "";
  if (simulatedInput) how += UI_Language::HintSeparator + (grip ? UI_Language::HintSimGrip : UI_Language::HintSimStepper);
  return how;
}

void PlayHint::Start() {
  const std::string word = PW_Score::gameType.empty() ? game : PW_Score::gameType;
  std::string mode = BleDeviceControll::GetInstance().decice_1.dataMode.gameMode;
  if (mode.empty()) mode = PW_Score::sportType;
  // Grip Jump is played on grips only.
  if (word == "GripJump") mode = "HandGrip";
  const DeviceLink* link = DeviceLink::Find(scene());
  const bool simulated = link && link->Simulated() && link->options.userInput;
  const std::string text = Text(word, mode, simulated);
  if (line) {
    line->text = text;
    line->gameObject().Parent()->SetActive(!text.empty());
  }
}

void PlayHint::Update() {
  shown_ += time().deltaTime;
  if (shown_ >= kShowSeconds && line && line->gameObject().Parent()->ActiveSelf())
    line->gameObject().Parent()->SetActive(false);
}
