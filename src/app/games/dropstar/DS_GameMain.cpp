/*
 * Runs a Drop Star game from its first rows to the end panel. The first Update lays the starting
 * rows; later ones come from the ball's calls to AddObstacle, which moves obstacle_y down, has the
 * "Obstacles" child build the row and checks for the last one. FixedUpdate draws the camera
 * through filter2 towards a height derived from obstacle_y.
 */
#include "app/games/dropstar/DS_GameMain.h"

#include <algorithm>

#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/dropstar/DS_Obstacles.h"
#include "app/games/flappybird/FB_Audio.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

// Walks from the piece up through its parents to the first with a usable camera; without one the
// defaults stand. For a half height of 30, a 16:9 screen is capped to a half width of 16.875,
// while an aspect of 0.5 gives 15.
DS_GameMain::Course DS_GameMain::CourseOf(const engine::GameObject& piece) {
  Course c;
  for (const engine::GameObject* o = &piece; o; o = o->Parent()) {
    const engine::GameObject* camObject = o->Find("Camera");
    const auto* cam = camObject ? camObject->GetComponent<engine::Camera>() : nullptr;
    if (!cam) continue;
    c.halfHeight = cam->HalfHeight();
    c.halfWidth = cam->HalfHeight() * std::min(cam->aspect, kColumnAspect);
    break;
  }
  return c;
}

void DS_GameMain::Awake() {
  scene().SetTargetFrameRate(100);
  filter2.SetBandwidth(kCameraBandwidth);
  if (engine::GameObject* o = gameObject().Find("Camera")) camera = o->GetComponent<engine::Camera>();
  if (!camera) log().Error("DropStar: no \"Camera\" child; the view stays where it is");
  if (auto* audio = FB_Audio::Instance(scene())) audio->PlayBackgroundMusic();
  if (PW_Score::gameType.empty()) PW_Score::gameType = "DropStar";
  const std::string mode = GameSlots::GameMode(scene(), 1);
  if (PW_Score::sportType.empty() && (mode == "Stepper" || mode == "HandGrip")) PW_Score::sportType = mode;
}

void DS_GameMain::Update() {
  if (startFlag) return;
  startFlag = true;
  // The six rows lie at y = -15, -30 and so on down to -90.
  for (int i = 0; i < kStartRows; ++i) AddObstacle();
}

void DS_GameMain::FixedUpdate() {
  // Before the first rows the target would be 90 above the course; the camera waits for them.
  if (!startFlag || !camera) return;
  // With obstacle_y at -90 after the starting rows the target is -90 + 75 + 15 = 0, and each
  // further row lowers it by 15.
  const float height = filter2.Run(time().deltaTime, CameraTarget());
  engine::Transform& t = camera->transform();
  const engine::Vec3 p = t.Position();
  t.SetPosition({0, height, p.z});
}

void DS_GameMain::AddObstacle() {
  if (end_.Asked()) return;
  obstacle_y -= dh;
  engine::GameObject* o = gameObject().Find("Obstacles");
  if (auto* obstacles = o ? o->GetComponent<DS_Obstacles>() : nullptr)
    obstacles->AddObstacle(obstacle_y);
  else
    log().Error("DropStar: no \"Obstacles\" child; no row added");
  // Counts calls, even when no container was found. Six rows come at the start, so the 95th passed
  // gap brings the count to 101.
  index += 1;
  if (index >= kLastRow) end_.EndNow(*this, p_GameEnd);
}

void DS_GameMain::OnEndGame() { end_.EndNow(*this, p_GameEnd); }
