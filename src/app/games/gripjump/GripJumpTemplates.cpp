#include "app/games/gripjump/GripJumpTemplates.h"

#include "app/framework/score/FBUI_GameRun.h"
#include "app/framework/score/FB_GameEnd.h"
#include "app/framework/score/ScoreLayouts.h"
#include "app/framework/score/SimConnectBootstrap.h"
#include "app/games/gripjump/CubeTextureSetter.h"
#include "app/games/gripjump/GJ_Art.h"
#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/games/gripjump/GJ_GameMain.h"
#include "app/games/gripjump/GJ_Jumper.h"
#include "app/games/gripjump/GJ_PlayerSight.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

using engine::GameObject;
using engine::Template;
using engine::Vec3;

namespace gripjump {
namespace {

void BuildCube(GameObject& root) {
  root.transform().localScale = {GJ_Cube::kScalePerSize, GJ_Cube::kScaleY, GJ_Cube::kScalePerSize};
  for (const char* face : GJ_Cube::kFaces) root.AddChild(face).AddComponent<GJ_CubeFace>();
  GameObject& box = root.AddChild("Box");
  const float size = GJ_Cube::kBoxLocalSize;
  box.transform().localPosition = {0, size / 2, 0};
  box.transform().localScale = {size, size, size};
  box.AddComponent<engine::MeshRenderer>().color = {1, 1, 1, 1};
  root.AddComponent<GJ_Cube>();
}

// A figure of a body and a head standing on its feet 0.18 below its origin, so it rests on a block's top face
// at the standing height and on the ground when it has fallen.
void BuildJumper(GameObject& root) {
  const float s = GJ_Jumper::kScaleY;
  root.transform().localPosition = {0, 2, 0};
  root.transform().localScale = {s, s, s};
  const float feet = -0.18f / s, shoulders = 1.25f;
  GameObject& body = root.AddChild("Body");
  body.transform().localPosition = {0, (feet + shoulders) / 2, 0};
  body.transform().localScale = {0.8f, shoulders - feet, 0.8f};
  body.AddComponent<engine::MeshRenderer>().color = {1, 1, 1, 1};
  body.AddComponent<CubeTextureSetter>().textures = gripjump::JumperBody();
  GameObject& head = root.AddChild("Head");
  head.transform().localPosition = {0, shoulders + 0.5f, 0};
  head.transform().localScale = {0.95f, 0.95f, 0.95f};
  auto& ball = head.AddComponent<engine::MeshRenderer>();
  ball.primitive = engine::MeshRenderer::Primitive::Sphere;
  ball.color = gripjump::JumperHead();
  root.AddComponent<GJ_Jumper>();
}

void BuildGame(GameObject& root, const Template& cube) {
  // The sound player first, so it is the shared instance by the time the game asks for its start sound.
  root.AddChild("GJ_Audio").AddComponent<GJ_Audio>();

  GameObject& camObject = root.AddChild("Main Camera");
  camObject.tag = "MainCamera";
  camObject.transform().localPosition = {-GJ_GameMain::kCameraBack, GJ_GameMain::kCameraHeight,
                                         -GJ_GameMain::kCameraBack};
  // The camera keeps this view and only slides after the blocks.
  camObject.transform().LookAt({0, 0.5f, 0});
  auto& cam = camObject.AddComponent<engine::Camera>();
  cam.orthographic = false;
  cam.fieldOfView = 32;
  cam.background = gripjump::Sky();

  // The ground the blocks stand on and a fallen jumper lies on; it slides along under the camera.
  GameObject& ground = root.AddChild("Ground");
  ground.transform().localPosition = {0, -0.5f, 0};
  ground.transform().localScale = {GJ_GameMain::kGroundSize, 1, GJ_GameMain::kGroundSize};
  ground.AddComponent<engine::MeshRenderer>().color = gripjump::Ground();

  // Blocks stand on the ground at y = 0 with their position's y of 1 in this container.
  GameObject& cubes = root.AddChild("Cubes");
  cubes.transform().localPosition = {0, -GJ_GameMain::kCubeY, 0};
  if (GameObject* first = root.scene().Instantiate(cube, &cubes)) {
    if (auto* c = first->GetComponent<GJ_Cube>()) {
      c->SetTexture(gripjump::StartTop(), gripjump::StartSide());
      c->SetPos({0, GJ_GameMain::kCubeY, 0}, 1);
    }
  }

  BuildJumper(root.AddChild("Jumper"));

  GameObject& display = score::AddScoreDisplayObject(root);
  auto& run = display.AddComponent<FBUI_GameRun>();
  score::LayoutScoreDisplay(display, run);

  auto& main = root.AddComponent<GJ_GameMain>();
  root.AddComponent<GJ_PlayerSight>();
  main.p_cube = cube;
  main.p_GameEnd = root.scene().templates().Get("GJ_GameEnd");
  main.textures_up = gripjump::TopPictures();
  main.textures_border = gripjump::SidePictures();
  main.cam = &cam;
}

void BuildGameEnd(GameObject& root) {
  auto& panel = root.AddComponent<FB_GameEnd>();
  score::LayoutGameEndPanel(root, panel);
  panel.p_GameMain = root.scene().templates().Get("GripJump");
}

}  // namespace

void RegisterTemplates(engine::TemplateRegistry& registry) {
  const Template cube("GJ_Cube", BuildCube);
  SimConnectBootstrap::Register(registry, "GripJump", [cube](GameObject& root) { BuildGame(root, cube); });
  registry.Register("GJ_GameEnd", BuildGameEnd);
}

}  // namespace gripjump
