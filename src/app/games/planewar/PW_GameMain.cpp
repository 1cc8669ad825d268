#include "app/games/planewar/PW_GameMain.h"

#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/planewar/PW_AudioPlay.h"
#include "app/games/planewar/PW_Enemy.h"
#include "app/games/planewar/PW_PlaneGrip.h"
#include "app/games/planewar/PW_PlaneStepper.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

float PW_GameMain::SpawnBound(float t, const Curve& curve) {
  float bound = 10;
  for (const auto& row : curve) {
    if (!(t > row[0])) break;
    bound = row[1];
  }
  return bound;
}

void PW_GameMain::Awake() {
  const auto* settings = scene().services().Get<Settings>();
  if (auto seed = settings ? settings->GetSeed("pwSeed") : std::nullopt)
    rng_.seed(*seed);
  else
    rng_.seed(std::random_device{}());

  scene().SetTargetFrameRate(100);
  if (auto* audio = PW_AudioPlay::Instance(scene())) audio->PlayBackgroundMusic();

  const std::string mode = GameSlots::GameMode(scene(), 1);
  const bool stepper = mode == "Stepper";
  // Opened without its menu (the runner, a shortcut): the words the menu would have set, so no upload is blank.
  if (PW_Score::gameType.empty()) PW_Score::gameType = "PlaneWar";
  if (PW_Score::sportType.empty() && (mode == "Stepper" || mode == "HandGrip")) PW_Score::sportType = mode;
  // Parented before it awakes, so the plane measures the screen by this game's camera.
  controller_ = scene().Instantiate(stepper ? p_plane_stepper : p_plane_grip, &gameObject());
  if (!controller_) {
    log().Error("PlaneWar: no plane controller could be built; the plane stands still");
    return;
  }
  engine::WeakRef<PW_GameMain> self(this);
  auto end = [self] {
    if (auto* main = self.Get()) main->OnEndGame();
  };
  if (auto* c = controller_->GetComponent<PW_PlaneStepper>()) c->SetEndGameFun(end);
  if (auto* c = controller_->GetComponent<PW_PlaneGrip>()) c->SetEndGameFun(end);
}

void PW_GameMain::FixedUpdate() {
  if (end_.Asked()) return;
  t += time().deltaTime;
  const float bound = SpawnBound(t, curve);
  if (t > t_generator) {
    std::uniform_real_distribution<float> gap(0.3f, bound);
    t_generator += gap(rng_);
    _addEnemy();
  }
  if (t > curve.back()[0]) OnEndGame();
}

void PW_GameMain::_addEnemy() {
  engine::GameObject* container = gameObject().Find("Enemy");
  if (!container) container = &gameObject();
  engine::GameObject* e = scene().Instantiate(p_enemy, container);
  if (!e) return;
  if (auto* enemy = e->GetComponent<PW_Enemy>()) enemy->SetLief(GameSlots::GameMode(scene(), 1) == "Stepper" ? 1 : 0);
}

void PW_GameMain::OnEndGame() {
  // Two rams in one step, or the clock seen past the end twice in one frame, must still make one panel.
  end_.EndNow(*this, p_GameEnd);
}
