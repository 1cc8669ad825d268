#include "app/framework/score/GameEndPanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "wire/CloudRecords.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/PlayReport.h"
#include "app/framework/score/PlayUpload.h"
#include "app/language/UI_Language.h"
#include "app/upload/UploadOutboxAgent.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {
void SetText(engine::Text* label, const std::string& text) {
  if (label) label->text = text;
}
// Rounds, unlike WholeSeconds: 59.96 is shown as "60.0" but uploaded as 59.
std::string OneDecimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}
// Seconds as the backend stores them: the fraction dropped, never wrapped.
int32_t WholeSeconds(float v) {
  // Written as a negated test so that NaN also gives 0.
  if (!(v > 0)) return 0;
  // The limit becomes 2147483648 as a float, so >= stops each value whose cast to int32_t would
  // overflow.
  if (v >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(v));
}
}  // namespace

void GameEndPanel::Awake() {
  // Must come before the labels are filled, and once per panel, since another call would count the
  // same play again.
  PW_Score::AddSum();
  SetText(SportCount, std::to_string(PW_Score::SportCount));
  SetText(SportTime, OneDecimal(PW_Score::SportTime));
  SetText(GameScore, std::to_string(PW_Score::GameScore));
  SetText(SportCount_sum, std::to_string(PW_Score::SportCount_sum));
  SetText(SportTime_sum, OneDecimal(PW_Score::SportTime_sum));
  SetText(GameScore_sum, std::to_string(PW_Score::GameScore_sum));
  t = 0;
  // The starting value for the gestures: a grip already closed when the panel opens reads 1 here
  // and must be released before it can restart the game.
  dataLast = GameSlots::GameData(scene(), 1);
  SetText(MovementNumber, UI_Language::MovementNumber);
  SetText(MovementTime, UI_Language::MovementTime);
  SetText(GameAchievements, UI_Language::GameAchievements);
  SetText(TotalMovementNumber, UI_Language::TotalMovementNumber);
  SetText(TotalMovementTime, UI_Language::TotalMovementTime);
  SetText(TotalGameAchievements, UI_Language::TotalGameAchievements);
  SetText(Continue, UI_Language::Continue);
  SetText(ExitGame, UI_Language::ExitGame);
  // Whatever earlier plays left in the outbox goes out now, before this one joins it.
  UploadOutboxAgent::Ensure(scene());
  score::ReportPanelOpened(scene(), className_);
}

// Runs each frame, but the flag lets it report once; callers clear the flag to have the message
// repeated when a player's action fails for lack of a template.
void GameEndPanel::CheckTemplates() {
  if (checkedTemplates_) return;
  checkedTemplates_ = true;
  if (!RestartTemplate())
    log().Error(std::string(className_) + ": restart template " + RestartTemplateField() +
                " is missing; the game cannot be started again from this panel");
  if (!p_ModeSlect)
    log().Error(std::string(className_) + ": mode selector template p_ModeSlect is missing; the panel stays after "
                "the upload");
}

void GameEndPanel::Update() {
  CheckTemplates();
  t += time().deltaTime;
  if (t < guardTime_ || uploadPending_ || leaving_) return;
  const std::string mode = GameSlots::GameMode(scene(), 1);
  const int32_t data = GameSlots::GameData(scene(), 1);
  if (mode == "HandGrip") {
    PW_Score::sportType = "HandGrip";
    // Restarts on the change from open (0) to closed (1), not while the grip is held.
    if (data == 1 && dataLast == 0) OnStartGame();
    dataLast = data;
  } else if (mode == "Stepper") {
    PW_Score::sportType = "Stepper";
    // dataLast is not updated here, so the distance counts from the panel's opening: from 100, a
    // reading of 105 does nothing and 106 restarts. The 64-bit difference cannot overflow.
    if (std::abs(static_cast<int64_t>(data) - dataLast) > 5) OnStartGame();
  }
}

void GameEndPanel::OnStartGame() {
  // A restart would destroy the panel and with it an upload already on its way.
  if (uploadPending_ || leaving_) return;
  if (!RestartTemplate()) {
    checkedTemplates_ = false;
    CheckTemplates();
    return;
  }
  // Set before the switch, so a further gesture or press on this panel cannot start a second one.
  leaving_ = true;
  PW_Score::InitOne();
  Prefab_Manage::SwitchObject(&gameObject(), RestartTemplate());
}

void GameEndPanel::OnExit() {
  if (uploadPending_ || leaving_) return;
  CloudSportData record;
  record.sportTime = WholeSeconds(PW_Score::SportTime_sum);
  record.sportData = PW_Score::SportCount_sum;
  record.gameData = PW_Score::GameScore_sum;
  record.userid = scene().prefs().GetString("_id", "");
  record.sportType = PW_Score::sportType;
  record.gameType = PW_Score::gameType;

  // Must be set before UploadPlay, which may deliver the reply before it returns; set afterwards,
  // it would lock the panel for good.
  uploadPending_ = true;
  SetButtonsEnabled(false);
  SetStatus(UI_Language::Uploading);
  // The reply may come after the panel is gone; the weak reference then drops it.
  engine::WeakRef<GameEndPanel> self(this);
  uploadId_ = score::UploadPlay(*this, record, [self](const std::string& reply, score::UploadOutcome) {
    if (auto* p = self.Get()) p->onCloudCallBcak(reply);
  });
}

void GameEndPanel::onCloudCallBcak(const std::string& data) {
  log().Info("onCloudCallBcak:" + data);
  // Clears the sums whatever the reply was: the record was handed to the outbox, and a later exit
  // must not add the same plays again.
  PW_Score::InitAll();
  uploadPending_ = false;
  if (!p_ModeSlect) {
    // Nowhere to go back to: the panel stays usable (play again, or exit once more) instead of freezing.
    checkedTemplates_ = false;
    CheckTemplates();
    SetStatus("");
    SetButtonsEnabled(true);
    return;
  }
  leaving_ = true;
  Prefab_Manage::SwitchObject(&gameObject(), p_ModeSlect);
}

void GameEndPanel::OnMessage(const std::string& name) {
  if (name != score::kQuitMessage || uploadPending_ || leaving_) return;
  leaving_ = true;
  const CloudSportData record = score::TalliesRecord(*this, false);
  if (score::KeepOnQuit(*this, record, score::TallyOf(record), className_)) PW_Score::InitAll();
}

void GameEndPanel::SetButtonsEnabled(bool on) {
  if (continueButton) continueButton->interactable = on;
  if (exitButton) exitButton->interactable = on;
}

void GameEndPanel::SetStatus(const std::string& text) { SetText(statusText, text); }
