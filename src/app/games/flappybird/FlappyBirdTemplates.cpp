#include "app/games/flappybird/FlappyBirdTemplates.h"

#include "app/framework/score/FBUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/flappybird/FB_AddPipe.h"
#include "app/games/flappybird/FB_Art.h"
#include "app/games/flappybird/FB_Audio.h"
#include "app/games/flappybird/FB_Base.h"
#include "app/games/flappybird/FB_Bird.h"
#include "app/games/flappybird/FB_BirdGrip.h"
#include "app/games/flappybird/FB_BirdStepper.h"
#include "app/games/flappybird/FB_PlayerSight.h"
#include "app/games/flappybird/FB_GameMain.h"
#include "app/games/flappybird/FB_Pipe.h"
#include "app/framework/SpriteLook.h"
#include "engine/Camera.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using engine::Color;
using engine::GameObject;
using engine::Template;

namespace flappybird {
namespace {

constexpr float kCameraSize = 5;

using gamelook::Look;

Template PipeTemplate() {
  return Template("Pipe", [](GameObject& root) {
    for (const char* name : {"pipe1", "pipe2"}) {
      GameObject& bar = root.AddChild(name);
      Look(bar, flappybird::Bar(FB_Pipe::kBarLength, FB_Pipe::kBarThickness), 0);
      bar.AddComponent<engine::BoxCollider2D>(engine::Vec2{FB_Pipe::kBarLength, FB_Pipe::kBarThickness});
    }
    root.AddComponent<engine::BoxCollider2D>();
    root.AddComponent<FB_Pipe>();
  });
}

void BuildBird(GameObject& bird) {
  Look(bird, flappybird::Bird(), 3);
  bird.AddComponent<engine::Rigidbody2D>();
  bird.AddComponent<engine::BoxCollider2D>(engine::Vec2{FB_Bird::kBodySize, FB_Bird::kBodySize});
  bird.AddComponent<FB_Bird>();
}

template <class Controller>
Template ControllerTemplate(const char* name) {
  return Template(name, [](GameObject& root) {
    // The controllers find the bird by this exact child name.
    BuildBird(root.AddChild("Bird"));
    root.AddComponent<Controller>();
  });
}

void BuildGame(GameObject& root, const Template& pipe, const Template& grip, const Template& stepper) {
  // The sound player first, so it is the shared instance by the time the game asks for its music.
  root.AddChild("FB_Audio").AddComponent<FB_Audio>();
  GameObject& cam = root.AddChild("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().localPosition = {0, 0, -10};
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;
  camera.background = Color::Rgb(112, 197, 206);
  GameObject& sky = root.AddChild("Sky");
  Look(sky, flappybird::Sky(kCameraSize * 16.f / 9.f, kCameraSize), -10);
  GameObject& base = root.AddChild("Base");
  Look(base, flappybird::Ground(), 2);
  base.AddComponent<engine::BoxCollider2D>(engine::Vec2{1, 27}).offset = {0, 1.5f, 0};
  base.AddComponent<FB_Base>();
  root.AddChild("Pipes").AddComponent<FB_AddPipe>().p_Pipe = pipe;
  GameObject& display = score::AddScoreDisplayObject(root);
  auto& run = display.AddComponent<FBUI_GameRun>();
  score::LayoutScoreDisplay(display, run);
  auto& main = root.AddComponent<FB_GameMain>();
  root.AddComponent<FB_PlayerSight>();
  main.p_Grip = grip;
  main.p_Stepper = stepper;
  main.p_GameEnd = root.scene().templates().Get("FB_GameEnd");
}

void BuildGameEnd(GameObject& root) {
  auto& panel = root.AddComponent<FB_GameEnd>();
  score::LayoutGameEndPanel(root, panel);
  panel.p_GameMain = root.scene().templates().Get("FlappyBird");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  const Template pipe = PipeTemplate();
  const Template grip = ControllerTemplate<FB_BirdGrip>("FB_BirdGrip");
  const Template stepper = ControllerTemplate<FB_BirdStepper>("FB_BirdStepper");
  // The templates are captured by value because these locals are gone by the time a later build
  // uses them.
  SimConnectBootstrap::Register(registry, "FlappyBird",
                                [pipe, grip, stepper](GameObject& root) { BuildGame(root, pipe, grip, stepper); });
  registry.Register("FB_GameEnd", BuildGameEnd);
}

}  // namespace flappybird
