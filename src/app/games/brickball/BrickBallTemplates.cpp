#include "app/games/brickball/BrickBallTemplates.h"

#include <string>
#include <vector>

#include "app/framework/score/BBUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/brickball/BB_Art.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/games/brickball/BB_Ball.h"
#include "app/games/brickball/BB_Brick.h"
#include "app/games/brickball/BB_Bricks.h"
#include "app/games/brickball/BB_Capsule.h"
#include "app/games/brickball/BB_PlayerSight.h"
#include "app/games/brickball/BB_GameMain.h"
#include "app/framework/SpriteLook.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using engine::Color;
using engine::GameObject;
using engine::Template;

namespace brickball {
namespace {

using gamelook::Look;

std::vector<Template> BrickTemplates() {
  static const char* kNames[brickball::kBrickColours] = {"Brick_Red", "Brick_Orange", "Brick_Green", "Brick_Blue"};
  std::vector<Template> out;
  for (int c = 0; c < brickball::kBrickColours; ++c)
    out.emplace_back(kNames[c], [c](GameObject& root) {
      Look(root, brickball::Brick(c), 1);
      root.AddComponent<engine::BoxCollider2D>();
      root.AddComponent<BB_Brick>();
    });
  return out;
}

void BuildGame(GameObject& root, const std::vector<Template>& bricks) {
  // The sound player first, so it is the shared instance before any piece plays.
  root.AddChild("FB_Audio").AddComponent<FB_Audio>();
  GameObject& cam = root.AddChild("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0, 0, -10};
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.orthographicSize = 5;
  camera.background = Color::Rgb(16, 20, 38);

  GameObject& backdrop = root.AddChild("Backdrop");
  Look(backdrop, {}, -10);
  backdrop.AddComponent<BB_Backdrop>();

  root.AddChild("BB_Bricks").AddComponent<BB_Bricks>().p_Brick_s = bricks;

  GameObject& paddle = root.AddChild(BB_Capsule::kName);
  Look(paddle, brickball::Capsule(BB_Capsule::kLength / BB_Capsule::kThickness), 2);
  paddle.AddComponent<engine::BoxCollider2D>();
  paddle.AddComponent<BB_Capsule>();

  GameObject& ball = root.AddChild(BB_Ball::kName);
  Look(ball, brickball::Ball(), 3);
  ball.AddComponent<engine::Rigidbody2D>();
  ball.AddComponent<engine::CircleCollider2D>(0.5f);
  ball.AddComponent<BB_Ball>();

  GameObject& display = score::AddScoreDisplayObject(root);
  auto& run = display.AddComponent<BBUI_GameRun>();
  score::LayoutScoreDisplay(display, run, [&run] { run.OnEndGame(); });

  auto& main = root.AddComponent<BB_GameMain>();
  root.AddComponent<BB_PlayerSight>();
  auto& reg = root.scene().templates();
  if (reg.Has("BB_GameEnd")) main.p_GameEnd = reg.Get("BB_GameEnd");
}

void BuildGameEnd(GameObject& root) {
  auto& panel = root.AddComponent<FB_GameEnd>();
  score::LayoutGameEndPanel(root, panel);
  auto& reg = root.scene().templates();
  if (reg.Has("BrickBall")) panel.p_GameMain = reg.Get("BrickBall");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  const std::vector<Template> bricks = BrickTemplates();
  // The list is copied into the builder, which can then run after this function's own vector is
  // gone.
  SimConnectBootstrap::Register(registry, "BrickBall", [bricks](GameObject& root) { BuildGame(root, bricks); });
  registry.Register("BB_GameEnd", BuildGameEnd);
}

}  // namespace brickball
