#include "app/cadence/CD_SportMain.h"

#include "app/cadence/CD_ParamSet.h"
#include "app/cadence/CD_ScoreLedger.h"
#include "app/cadence/CD_Text.h"
#include "app/device/BleDeviceControll.h"
#include "app/framework/Prefab_Manage.h"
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
  if (CD_ScoreLedger::IsSettled(scoreSport_, c.decice_1.Address())) {
    ClearStoredScore();
    cleared_ = true;
    CD_ScoreLedger::MarkUnread(scoreSport_);
  } else {
    log().Info(std::string(className_) + ": stored score not read yet; left on the device");
    if (statusText) statusText->text = UI_Language::CadenceScoreKept;
  }
  Show();
}

void CD_SportMain::Update() {
  if (leaving_) return;
  const float dt = static_cast<float>(time().deltaTime);
  if (Count()) stop_delay = kStopDelay;
  stop_delay -= dt;
  if (stop_delay > 0) AddSportSeconds(dt);
  Show();
}

void CD_SportMain::Show() {
  const int n = ShownCount();
  if (RunScore) RunScore->text = std::to_string(n);
  if (RunTime) RunTime->text = TimeSwitch(SportSeconds());
  if (RunLength) RunLength->text = cadence::Kilometres(n, metresPerCount_);
}

std::string CD_SportMain::SummaryLine() const {
  const int n = ShownCount();
  return std::string(className_) + " " + countWord_ + "=" + std::to_string(n) + " time=" + TimeSwitch(SportSeconds()) +
         " distance=" + cadence::Kilometres(n, metresPerCount_) + " km";
}

void CD_SportMain::OnMessage(const std::string& name) {
  if (name == "OnRunEnd") scene().shell().Report(SummaryLine());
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
  Prefab_Manage::SwitchObject(&gameObject(), p_ModeSlect);
}

CD_ParamSet* CD_SportMain::OnSetParam() {
  if (leaving_) return nullptr;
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
