#include "app/games/dropstar/DropStarTemplates.h"

#include "app/framework/score/DSUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/dropstar/DS_Art.h"
#include "app/games/dropstar/DS_Ball.h"
#include "app/games/dropstar/DS_GameMain.h"
#include "app/games/dropstar/DS_Obstacle.h"
#include "app/games/dropstar/DS_Obstacles.h"
#include "app/games/dropstar/DS_PlayerSight.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/framework/SpriteLook.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using engine::Color;
using engine::GameObject;
using engine::Template;

namespace dropstar {
namespace {

// Tall enough to show the next row below the one the ball bounces on.
constexpr float kCameraSize = 30;

using gamelook::Look;

Template ObstacleTemplate() {
  return Template("DS_Obstacle", [](GameObject& root) {
    for (const char* name : {"Cube_1", "Cube_2"}) {
      GameObject& bar = root.AddChild(name);
      Look(bar, dropstar::Bar(bar.name == "Cube_1" ? 1.f : -1.f), 0);
      bar.AddComponent<engine::BoxCollider2D>();
    }
    GameObject& channel = root.AddChild("Channel");
    Look(channel, dropstar::Channel(), -1);
    channel.AddComponent<engine::BoxCollider2D>();
    root.AddComponent<DS_Obstacle>();
  });
}

void BuildGame(GameObject& root, const Template& obstacle) {
  root.AddChild("FB_Audio").AddComponent<FB_Audio>();
  GameObject& cam = root.AddChild("Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0, 0, -10};
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;
  camera.background = Color::Rgb(18, 22, 48);
  GameObject& backdrop = cam.AddChild("Backdrop");
  backdrop.transform().localPosition = {0, 0, 20};
  Look(backdrop, dropstar::Backdrop(kCameraSize * 2, kCameraSize), -10);
  root.AddChild("Obstacles").AddComponent<DS_Obstacles>().p_Obstacle = obstacle;
  GameObject& ball = root.AddChild("Ball");
  Look(ball, dropstar::Star(), 2);
  ball.AddComponent<engine::Rigidbody2D>();
  ball.AddComponent<engine::CircleCollider2D>();
  ball.AddComponent<DS_Ball>();
  GameObject& display = score::AddScoreDisplayObject(root);
  auto& run = display.AddComponent<DSUI_GameRun>();
  score::LayoutScoreDisplay(display, run, [&run] { run.OnEndGame(); });
  auto& main = root.AddComponent<DS_GameMain>();
  root.AddComponent<DS_PlayerSight>();
  main.p_GameEnd = root.scene().templates().Get("DS_GameEnd");
}

void BuildGameEnd(GameObject& root) {
  auto& panel = root.AddComponent<FB_GameEnd>();
  score::LayoutGameEndPanel(root, panel);
  panel.p_GameMain = root.scene().templates().Get("DropStar");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  // Captured by value below, so the builder keeps its own template after this function returns.
  const Template obstacle = ObstacleTemplate();
  SimConnectBootstrap::Register(registry, "DropStar", [obstacle](GameObject& root) { BuildGame(root, obstacle); });
  registry.Register("DS_GameEnd", BuildGameEnd);
}

}  // namespace dropstar
