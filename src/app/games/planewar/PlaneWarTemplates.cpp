#include "app/games/planewar/PlaneWarTemplates.h"

#include <memory>

#include "app/framework/UiBuild.h"
#include "app/framework/score/PWUI_GameEnd.h"
#include "app/framework/score/PWUI_GameRun.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/games/planewar/PWUI_Adjust.h"
#include "app/games/planewar/PW_Art.h"
#include "app/games/planewar/PW_AudioPlay.h"
#include "app/games/planewar/PW_BackGround.h"
#include "app/games/planewar/PW_Enemy.h"
#include "app/games/planewar/PW_GameMain.h"
#include "app/games/planewar/PW_Plane.h"
#include "app/games/planewar/PW_PlaneGrip.h"
#include "app/games/planewar/PW_PlaneStepper.h"
#include "app/games/planewar/PW_PlayerSight.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/planewar/PW_bullet.h"
#include "app/games/planewar/Pre_Explosion.h"
#include "app/language/UI_Language.h"
#include "app/framework/SpriteLook.h"
#include "engine/Animation.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using engine::Color;
using engine::GameObject;
using engine::Template;

namespace planewar {
namespace {

using gamelook::Look;

void AddCamera(GameObject& root) {
  GameObject& cam = root.AddChild("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0, 0, -10};
  auto& c = cam.AddComponent<engine::Camera>();
  // Half the visible height in world units. With 5 the plane, placed at -0.7 of the half height,
  // flies at y = -3.5.
  c.orthographicSize = 5;
  c.background = Color::Rgb(60, 110, 70);
}

void AddBackground(GameObject& root) {
  GameObject& bg = root.AddChild("Background");
  for (int i = 1; i <= 2; ++i) {
    GameObject& g = bg.AddChild("Ground_" + std::to_string(i));
    Look(g, planewar::Ground(i), -10);
    g.AddComponent<engine::Rigidbody2D>();
  }
  bg.AddComponent<PW_BackGround>();
}

void BuildPlane(GameObject& o, const Template& bullet, const Template& explosion) {
  o.tag = PW_Plane::kTag;
  Look(o, planewar::Plane(), 2);
  o.AddComponent<engine::Rigidbody2D>();
  o.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.8f, 0.8f});
  auto& plane = o.AddComponent<PW_Plane>();
  plane.p_bullet = bullet;
  plane.p_explosion = explosion;
}

// One clip for every explosion, as clips of one template are shared.
Template ExplosionTemplate() {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "PW_Explosion";
  clip->length = 0.6f;
  clip->frames = 8;
  return Template("PW_Explosion", [clip](GameObject& root) {
    root.transform().localScale = {1.3f, 1.3f, 1};
    Look(root, planewar::Explosion(), 5);
    root.AddComponent<engine::Animator>().clips.push_back(clip);
    root.AddComponent<Pre_Explosion>();
  });
}

Template BulletTemplate() {
  return Template("PW_Bullet", [](GameObject& root) {
    root.tag = "PW_Bullet";
    root.transform().localScale = {0.14f, 0.36f, 1};
    Look(root, planewar::Bullet(), 1);
    root.AddComponent<engine::Rigidbody2D>();
    root.AddComponent<engine::BoxCollider2D>();
    root.AddComponent<PW_bullet>();
  });
}

Template EnemyTemplate(const Template& explosion) {
  return Template("PW_Enemy", [explosion](GameObject& root) {
    root.tag = PW_Enemy::kTag;
    root.transform().localScale = {0.9f, 0.9f, 1};
    Look(root, planewar::Enemy(), 0);
    root.AddComponent<engine::Rigidbody2D>();
    root.AddComponent<engine::BoxCollider2D>(engine::Vec2{0.85f, 0.7f});
    root.AddComponent<PW_Enemy>().p_explosion = explosion;
  });
}

// Puts the controller on the root and the plane in a child below it. PW_GameMain looks for the
// controller on the instantiated root, and AttachPlane finds the child by kPlaneName, so neither
// can move to the other level.
template <class Controller>
Template ControllerTemplate(const char* name, const Template& bullet, const Template& explosion) {
  return Template(name, [bullet, explosion](GameObject& root) {
    BuildPlane(root.AddChild(PW_PlaneControl::kPlaneName), bullet, explosion);
    root.AddComponent<Controller>();
  });
}

void BuildGame(GameObject& root, const Template& enemy, const Template& grip, const Template& stepper) {
  // The sound player first, so it is the shared instance by the time the game asks for its music.
  GameObject& audio = root.AddChild("PW_AudioPlay");
  audio.AddComponent<PW_AudioPlay>();
  AddCamera(root);
  AddBackground(root);
  root.AddChild("Enemy");
  GameObject& display = score::AddScoreDisplayObject(root);
  auto& run = display.AddComponent<PWUI_GameRun>();
  score::LayoutScoreDisplay(display, run, [&run] { run.OnEndGame(); });
  auto& main = root.AddComponent<PW_GameMain>();
  root.AddComponent<PW_PlayerSight>();
  main.p_enemy = enemy;
  main.p_plane_grip = grip;
  main.p_plane_stepper = stepper;
  main.p_GameEnd = root.scene().templates().Get("PWUI_GameEnd");
}

void BuildGameEnd(GameObject& root) {
  auto& panel = root.AddComponent<PWUI_GameEnd>();
  score::LayoutGameEndPanel(root, panel);
  panel.p_PlaneWare = root.scene().templates().Get("PlaneWar");
}

void BuildAdjust(GameObject& root) {
  AddCamera(root);
  AddBackground(root);
  GameObject& plane = root.AddChild("PW_Plane");
  BuildPlane(plane, Template(), Template());
  GameObject& ui = root.AddChild("Canvas");
  uib::Canvas(ui);
  // An opaque panel of its own across the top: the preview plane moves below it.
  GameObject& header = uib::Box(ui, "Header", uib::kTop, {0, 0}, {1280, 290});
  header.GetComponent<engine::RectTransform>()->anchorMin = {0, 1};
  header.GetComponent<engine::RectTransform>()->anchorMax = {1, 1};
  header.GetComponent<engine::RectTransform>()->sizeDelta = {0, 290};
  auto& shade = header.AddComponent<engine::Image>();
  shade.color = Color::Rgb(16, 24, 36);
  shade.raycastTarget = false;
  auto& title = uib::Label(header, "Title", UI_Language::Calibrate_device_by_stepping_left_and_right, uib::kTop,
                           {0, -20}, {1000, 60}, 34, Color{1, 1, 1, 1});
  title.bold = true;
  auto& adjust = root.AddComponent<PWUI_Adjust>();
  adjust.valuesText = &uib::Label(header, "Values", "", uib::kTop, {0, -75}, {1000, 40}, 24, Color::Rgb(230, 240, 255));
  adjust.messageText =
      &uib::Label(header, "Message", "", uib::kTop, {0, -115}, {1000, 40}, 22, Color::Rgb(255, 230, 150));
  auto& reset = uib::Button(header, "ResetButton", UI_Language::CalibrationReset, uib::kTop, {-170, -160}, {300, 70},
                                Color::Rgb(120, 128, 145));
  auto& store = uib::Button(header, "StoreButton", UI_Language::CalibrationStore, uib::kTop, {170, -160}, {300, 70},
                                uib::Theme::Default().go);
  reset.onClick.AddListener([&adjust] { adjust.OnReset(); });
  store.onClick.AddListener([&adjust] { adjust.OnStor(); });
  auto& reg = root.scene().templates();
  if (reg.Has("UIG_Stepper")) adjust.p_UIG_Stepper = reg.Get("UIG_Stepper");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  // The order matters: the explosion goes into the enemy and both controllers, and the bullet into
  // both controllers, so these two must exist first.
  const Template explosion = ExplosionTemplate();
  const Template bullet = BulletTemplate();
  const Template enemy = EnemyTemplate(explosion);
  const Template grip = ControllerTemplate<PW_PlaneGrip>("PW_PlaneGrip", bullet, explosion);
  const Template stepper = ControllerTemplate<PW_PlaneStepper>("PW_PlaneStepper", bullet, explosion);
  SimConnectBootstrap::Register(registry, "PlaneWar",
                                [enemy, grip, stepper](GameObject& root) { BuildGame(root, enemy, grip, stepper); });
  registry.Register("PWUI_GameEnd", BuildGameEnd);
  SimConnectBootstrap::Register(registry, "PWUI_Adjust", BuildAdjust);
}

}  // namespace planewar
