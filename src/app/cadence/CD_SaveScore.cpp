/*
 * Turns the raw count and time stored on a device into panel labels, an upload record and the
 * PW_Score totals. SaveScore comes first, because it sets the sport, count and time that the later
 * steps read. From there OnExit uploads and reaches Finish through onCloudCallBcak, while
 * OnDiscard goes to Finish at once; busy_ lets only the first of these presses through. Finish
 * clears the device and tells CD_ScoreLedger, unless the upload was not kept, and then destroys
 * the panel.
 */
#include "app/cadence/CD_SaveScore.h"

#include <cmath>
#include <limits>

#include "app/cadence/CD_ScoreLedger.h"
#include "app/cadence/CD_Text.h"
#include "app/device/BleDeviceControll.h"
#include "app/framework/score/PW_Score.h"
#include "app/framework/score/PlayUpload.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {
constexpr float kRunMetres = 0.8f;
constexpr float kRideMetres = 4.4f;

void SetText(engine::Text* label, const std::string& text) {
  if (label) label->text = text;
}
// Cuts toward zero: 1000 units x 0.02341 = 23.41 gives 23, and a zero or negative time gives 0.
int32_t DeviceSeconds(int32_t time) {
  const float s = static_cast<float>(time) * CD_SaveScore::kDeviceTimeUnit;
  if (!(s > 0)) return 0;
  if (s >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(s));
}
}  // namespace

std::string CD_SaveScore::TimeSwitch(float totalSeconds) { return cadence::TimeSwitch(totalSeconds); }

void CD_SaveScore::Awake() { data_mode_1 = &BleDeviceControll::GetInstance().data_mode_1; }

void CD_SaveScore::SaveScore(const std::string& type, int32_t count, int32_t time) {
  // Must be set before the first IsRun call below, which compares it with "Jump" to choose the
  // metres per count and the sport words.
  sportType = type;
  count_ = count;
  time_ = time;
  const float metres = IsRun() ? kRunMetres : kRideMetres;
  PW_Score::SportCount_sum = count;
  PW_Score::SportTime_sum = static_cast<float>(time);
  PW_Score::GameScore_sum = cadence::WholeMetres(count, metres);
  PW_Score::sportType = IsRun() ? "Keyboard_Run" : "Keyboard_Ride";
  PW_Score::gameType = type;
  SetText(SportType, IsRun() ? UI_Language::CadenceRunSport : UI_Language::CadenceRideSport);
  SetText(SportLength, cadence::Kilometres(count, metres));
  const std::string timeText = TimeSwitch(static_cast<float>(time) * kDeviceTimeUnit);
  SetText(SportTime, timeText);
  SetText(SportScore, std::to_string(count));
  log().Info("SportTime:" + timeText);
}

CloudSportData CD_SaveScore::Record() const {
  CloudSportData record;
  // Seconds, as every other record: the device's own unit would read as a play 43 times too long.
  record.sportTime = DeviceSeconds(time_);
  record.sportData = count_;
  record.gameData = cadence::WholeMetres(count_, IsRun() ? kRunMetres : kRideMetres);
  record.userid = scene().prefs().GetString("_id", "");
  record.sportType = IsRun() ? "Keyboard_Run" : "Keyboard_Ride";
  record.gameType = IsRun() ? "Jump" : "Ride";
  return record;
}

void CD_SaveScore::OnExit() {
  if (busy_) return;
  busy_ = true;
  if (saveButton) saveButton->interactable = false;
  if (discardButton) discardButton->interactable = false;
  SetText(statusText, UI_Language::Uploading);
  // The answer may come after the panel is gone; the weak reference then gives null, and the
  // device keeps its score.
  engine::WeakRef<CD_SaveScore> self(this);
  score::UploadPlay(*this, Record(), [self](const std::string& reply, score::UploadOutcome outcome) {
    CD_SaveScore* p = self.Get();
    if (!p) return;
    // Only a record that reached the backend or a file may leave the device; one held in memory alone keeps
    // its copy on the device, to be offered again.
    p->keptOnDevice_ = outcome == score::UploadOutcome::NotKept;
    p->onCloudCallBcak(reply);
  });
}

void CD_SaveScore::onCloudCallBcak(const std::string& data) {
  log().Info("onCloudCallBcak:" + data);
  PW_Score::InitAll();
  // Comes last because Finish destroys the panel's object. It reads keptOnDevice_, which the
  // upload callback sets just before calling here.
  Finish(!keptOnDevice_);
}

void CD_SaveScore::OnDiscard() {
  if (busy_) return;
  busy_ = true;
  Finish(true);
}

void CD_SaveScore::ResetDeviceScore() {
  if (IsRun())
    data_mode_1->d_JumpScore.SendData();
  else
    data_mode_1->d_RiderScore.SendData();
}

void CD_SaveScore::Finish(bool clearDevice) {
  // When false, neither the device nor the ledger is touched, so IsDealtWith does not start
  // matching this score and it can be offered again.
  if (clearDevice) {
    ResetDeviceScore();
    CD_ScoreLedger::NoteDealtWith(sportType, BleDeviceControll::GetInstance().decice_1.Address(), Score());
  }
  gameObject().Destroy();
}
