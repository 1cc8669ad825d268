/*
 * Polls the device for two stored scores and decides what to do with each answer. Update sends the
 * requests, the listeners set up in Awake clear the matching flag and pass the pair on to Offer,
 * and Offer opens a save panel or drops the score. Weak references remember the open panels, so
 * one that has closed is noticed without a callback.
 */
#include "app/cadence/CD_ReadScore.h"

#include "app/cadence/CD_SaveScore.h"
#include "app/cadence/CD_ScoreLedger.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Prefab_Manage.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

void CD_ReadScore::Awake() {
  BleDeviceControll& c = BleDeviceControll::GetInstance();
  device = &c.decice_1;
  data_mode = &c.decice_1.dataMode;
  data_mode_1 = &c.data_mode_1;
  data_mode_1->d_RiderScore.SetReceiveFun(*this, [this](const std::array<int32_t, 2>& d) { CallBackRideScore(d); });
  data_mode_1->d_JumpScore.SetReceiveFun(*this, [this](const std::array<int32_t, 2>& d) { CallBackJumpScore(d); });
}

void CD_ReadScore::Update() {
  if (device->State != E_BleDeviceState::Connected) return;
  // Time counts only while connected. With 0.03 s frames the sum is 0.18 after six and 0.21 after
  // the seventh, which polls; the sum restarts at 0 and the extra 0.01 is dropped.
  time_t += static_cast<float>(time().deltaTime);
  if (time_t <= kPollSeconds) return;
  time_t = 0;
  if (RideFlag) data_mode_1->d_RiderScore.CallBackData();
  if (JumpFlag) data_mode_1->d_JumpScore.CallBackData();
}

void CD_ReadScore::CallBackRideScore(const std::array<int32_t, 2>& data) {
  // The first answer ends the polling for this score, even one that Offer turns down.
  RideFlag = false;
  Offer("Ride", data);
}

void CD_ReadScore::CallBackJumpScore(const std::array<int32_t, 2>& data) {
  JumpFlag = false;
  Offer("Jump", data);
}

CD_SaveScore* CD_ReadScore::OpenPanel(const std::string& sport) const {
  CD_SaveScore* p = (sport == "Ride" ? ridePanel_ : jumpPanel_).Get();
  // A panel already being destroyed counts as closed, so a new one may open.
  return p && !p->IsDestroying() ? p : nullptr;
}

void CD_ReadScore::Offer(const std::string& sport, const std::array<int32_t, 2>& data) {
  // The listener may be reached from a frame dispatched while the screen is on its way out.
  if (IsDestroying()) return;
  const std::string& address = device->Address();
  if (OpenPanel(sport)) return;  // the same score, asked for again before the answer came
  // data[0] decides emptiness before the sign check: 0, -5 is settled as empty, while 3, -5 is
  // held back as garbled.
  if (data[0] == 0) {
    CD_ScoreLedger::MarkSettled(sport, address);
    return;
  }
  if (data[0] < 0 || data[1] < 0) {
    // No count or time is below zero: a garbled score is neither offered nor wiped.
    log().Warning("CD_ReadScore: " + sport + " score " + std::to_string(data[0]) + ", " + std::to_string(data[1]) +
                  " is not a score; left on the device");
    return;
  }
  if (CD_ScoreLedger::IsDealtWith(sport, address, data)) {
    log().Info("CD_ReadScore: " + sport + " score already saved or discarded; not offered again");
    return;
  }
  if (!p_SaveScore) {
    log().Error("CD_ReadScore: save panel template p_SaveScore is missing; the stored score stays on the device");
    return;
  }
  engine::GameObject* o = Prefab_Manage::AddObject(&gameObject(), p_SaveScore);
  CD_SaveScore* panel = o ? o->GetComponentInChildren<CD_SaveScore>() : nullptr;
  if (!panel) return;
  (sport == "Ride" ? ridePanel_ : jumpPanel_) = engine::WeakRef<CD_SaveScore>(panel);
  panel->SaveScore(sport, data[0], data[1]);
}
