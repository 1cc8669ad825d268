#include "app/cadence/CD_SportMain.h"

#include <algorithm>

#include "app/cadence/CD_ParamSet.h"
#include "app/cadence/CD_ScoreLedger.h"
#include "app/cadence/CD_Text.h"
#include "app/device/BleDeviceControll.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/score/PlayRecorder.h"
#include "app/framework/score/PlayUpload.h"
#include "app/upload/EmptyPlay.h"
#include "engine/Prefs.h"
#include "engine/WeakRef.h"
#include "app/language/UI_Language.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

std::string CD_SportMain::TimeSwitch(float totalSeconds) { return cadence::TimeSwitch(totalSeconds); }

void CD_SportMain::Awake() {
  BleDeviceControll& c = BleDeviceControll::GetInstance();
  data_mode_1 = &c.data_mode_1;
  // Clearing a score nobody has read would lose a play: that happens only once the score was answered and then
  // saved or discarded (on the cadence menu); otherwise it stays on the device to be offered there later.
  if (c.decice_1.sensor.Active()) {
    // A standard sensor keeps no score of ours: there is nothing to clear or to offer later.
    log().Info(std::string(className_) + ": standard sensor in slot 1, no stored score");
  } else if (CD_ScoreLedger::IsSettled(scoreSport_, c.decice_1.Address())) {
    ClearStoredScore();
    cleared_ = true;
    CD_ScoreLedger::MarkUnread(scoreSport_);
  } else {
    log().Info(std::string(className_) + ": stored score not read yet; left on the device");
    if (statusText) statusText->text = UI_Language::CadenceScoreKept;
  }
  PlayRecorder::Ensure(scene()).BeginRun(true);
  Show();
}


namespace {
// The heart rate a standard sensor in either slot reports, 0 while none does.
int HeartRate() {
  BleDeviceControll& c = BleDeviceControll::GetInstance();
  for (const BleDevice* d : {&c.decice_1, &c.decice_2})
    if (d->sensor.Active() && d->sensor.Readings().heartRate > 0) return d->sensor.Readings().heartRate;
  return 0;
}
std::string HeartRateText() {
  const int bpm = HeartRate();
  return bpm > 0 ? " heart=" + std::to_string(bpm) : "";
}
}  // namespace

void CD_SportMain::Update() {
  if (leaving_) return;
  if (SensorServesScreen()) {
    const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor;
    if (sensorMetresAtStart_ < 0 && s.Readings().hasDistance) sensorMetresAtStart_ = s.Readings().distanceMetres;
    if (sensorSecondsAtStart_ < 0 && s.Readings().hasElapsed) sensorSecondsAtStart_ = s.Readings().elapsedSeconds;
  }
  const float dt = static_cast<float>(time().deltaTime);
  if (Count()) stop_delay = kStopDelay;
  stop_delay -= dt;
  if (stop_delay > 0) AddSportSeconds(dt);
  // The play's seconds are its exercise clock's: they stand when the clock stands.
  PlayRecorder::Reading r;
  r.moves = ShownCount(), r.heartRate = HeartRate(), r.distance = Metres(r.moves), r.cadenceFromMoves = true;
  PlayRecorder::Ensure(scene()).Feed(stop_delay > 0 ? dt : 0, r);
  Show();
}

void CD_SportMain::Show() {
  const int n = ShownCount();
  if (RunScore) RunScore->text = std::to_string(n);
  if (RunTime) RunTime->text = TimeSwitch(SportSeconds());
  if (RunLength) RunLength->text = DistanceText(n);
  // Replaces whatever the status line held, including the notice about a score left on the device.
  // With no heart rate the line is left as it is.
  if (const int bpm = HeartRate(); bpm > 0 && statusText)
    statusText->text = UI_Language::SensorHeartRate + " " + std::to_string(bpm);
}

// Returns differences between successive totals: 100, 103, 103, 5, 9 give 0, 3, 0, 0, 4. A total
// that falls counts nothing but becomes the new base, so counting goes on after a sensor restart.
int32_t CD_SportMain::SensorCount(int64_t total) {
  if (!sensorPrimed_) {
    sensorPrimed_ = true;
    sensorTotal_ = total;
    return 0;
  }
  const int64_t d = total - sensorTotal_;
  sensorTotal_ = total;
  if (d <= 0) return 0;
  return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

const char* CD_SportMain::ScreenMode() const {
  return std::string_view(scoreSport_) == "Jump" ? "Keyboard_Run" : "Keyboard_Ride";
}

bool CD_SportMain::SensorServesScreen() const {
  const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor;
  return s.Active() && SensorCanPlay(s.Kind(), ScreenMode());
}

double CD_SportMain::SensorSeconds() const {
  const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor;
  if (!SensorServesScreen() || !s.Readings().hasElapsed || sensorSecondsAtStart_ < 0) return 0;
  return std::max(0.0, s.Readings().elapsedSeconds - sensorSecondsAtStart_);
}

std::string CD_SportMain::DistanceText(int count) const {
  const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor;
  if (SensorServesScreen() && s.Readings().hasDistance && sensorMetresAtStart_ >= 0)
    return cadence::Kilometres(static_cast<int64_t>(Metres(count)), 1.0f);
  return cadence::Kilometres(count, metresPerCount_);
}

double CD_SportMain::Metres(int count) const {
  const StandardSensor& s = BleDeviceControll::GetInstance().decice_1.sensor;
  if (SensorServesScreen() && s.Readings().hasDistance && sensorMetresAtStart_ >= 0) {
    const double m = s.Readings().distanceMetres - sensorMetresAtStart_;
    return m < 0 ? 0 : m;
  }
  return cadence::WholeMetres(count, metresPerCount_);
}

std::string CD_SportMain::SummaryLine() const {
  const int n = ShownCount();
  return std::string(className_) + " " + countWord_ + "=" + std::to_string(n) + " time=" + TimeSwitch(SportSeconds()) +
         " distance=" + DistanceText(n) + " km" + HeartRateText();
}

void CD_SportMain::OnMessage(const std::string& name) {
  if (name == "OnRunEnd") scene().shell().Report(SummaryLine());
  if (name == score::kQuitMessage && !leaving_) {
    leaving_ = true;
    if (auto record = SensorPlay())
      score::KeepOnQuit(*this, *record, PlayTally{record->sportData, static_cast<double>(record->gameData), SensorSeconds()},
                        className_);
  }
}

std::optional<CloudSportData> CD_SportMain::SensorPlay() const {
  // A standard sensor keeps no score to offer on the menu later: the play on screen is the record, and it
  // goes through the outbox like every other play before the screen is left. A device with stored scores
  // keeps the play itself.
  if (!BleDeviceControll::GetInstance().decice_1.sensor.Active() || !SensorServesScreen()) return std::nullopt;
  const int count = ShownCount();
  if (IsEmptyPlay(PlayTally{count, Metres(count), SensorSeconds()})) return std::nullopt;
  CloudSportData record;
  record.sportTime = static_cast<int32_t>(SportSeconds());
  record.sportData = count;
  record.gameData = static_cast<int32_t>(std::min(Metres(count), 2147483647.0));
  record.userid = const_cast<CD_SportMain*>(this)->scene().prefs().GetString("_id", "");
  const bool run = std::string(scoreSport_) == "Jump";
  record.sportType = run ? "Keyboard_Run" : "Keyboard_Ride";
  record.gameType = scoreSport_;
  return record;
}

void CD_SportMain::OnEndGame() {
  if (leaving_) return;
  if (!p_ModeSlect) {
    log().Error(std::string(className_) + ": mode selector template p_ModeSlect is missing; the screen stays");
    return;
  }
  leaving_ = true;
  if (exitButton) exitButton->interactable = false;
  log().Info(std::string(className_) + " exit");
  scene().shell().Report(SummaryLine());
  // A sensor of a kind this screen cannot count (a treadmill on the ride screen) gives it nothing, and a
  // visit in which nothing was counted is no play.
  const bool sensor = BleDeviceControll::GetInstance().decice_1.sensor.Active();
  const auto record = SensorPlay();
  if (sensor && !SensorServesScreen())
    log().Info(std::string(className_) + ": the standard sensor in slot 1 counts nothing here; no record");
  else if (sensor && !record)
    log().Info(std::string(className_) + ": nothing was counted; no record");
  if (record) {
    engine::WeakRef<CD_SportMain> self(this);
    score::UploadPlay(*this, *record, [self](const std::string&, score::UploadOutcome) {
      if (CD_SportMain* p = self.Get(); p && !p->IsDestroying()) Prefab_Manage::SwitchObject(&p->gameObject(), p->p_ModeSlect);
    });
    return;
  }
  Prefab_Manage::SwitchObject(&gameObject(), p_ModeSlect);
}

CD_ParamSet* CD_SportMain::OnSetParam() {
  if (leaving_) return nullptr;
  // Repeated presses return the open panel instead of stacking a second one; the weak reference
  // turns null once that panel is gone.
  if (CD_ParamSet* open = panelRef_.Get(); open && !open->IsDestroying()) return open;
  engine::GameObject* canvas = gameObject().Find("Canvas");
  if (!canvas || !p_SetParam) {
    log().Error(std::string(className_) + ": no Canvas or parameter panel template; no panel opens");
    return nullptr;
  }
  engine::GameObject* o = Prefab_Manage::AddUIAdaption(canvas, p_SetParam);
  CD_ParamSet* panel = o ? o->GetComponentInChildren<CD_ParamSet>() : nullptr;
  if (!panel) return nullptr;
  panelRef_ = engine::WeakRef<CD_ParamSet>(panel);
  panel->SetMode(Mode);
  return panel;
}
