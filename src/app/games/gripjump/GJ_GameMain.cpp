/*
 * Runs the loop between blocks and jumper. Awake gives the jumper its first target and a callback;
 * each "stand" it reports comes back through JumpFum to AddCube, which places a block and makes it
 * the next target. Update only moves the camera and ground and removes old blocks, while all ways
 * of ending share end_.
 */
#include "app/games/gripjump/GJ_GameMain.h"

#include <algorithm>

#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/score/GameSlots.h"
#include "app/framework/score/PW_Score.h"
#include "app/games/gripjump/GJ_Audio.h"
#include "app/games/gripjump/GJ_Cube.h"
#include "app/games/gripjump/GJ_Jumper.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vec3;

void GJ_GameMain::Awake() {
  const auto* settings = scene().services().Get<Settings>();
  if (auto seed = settings ? settings->GetSeed("gjSeed") : std::nullopt)
    rng_.seed(*seed);
  else
    rng_.seed(std::random_device{}());

  // Opened without its menu (the runner, a shortcut): the words the menu would have set, so no upload is blank.
  const std::string mode = GameSlots::GameMode(scene(), 1);
  if (PW_Score::gameType.empty()) PW_Score::gameType = "GripJump";
  if (PW_Score::sportType.empty() && mode == "HandGrip") PW_Score::sportType = mode;

  cubes_ = gameObject().Find("Cubes");
  ground_ = gameObject().Find("Ground");
  if (engine::GameObject* j = gameObject().Find("Jumper")) jumper_ = j->GetComponent<GJ_Jumper>();
  if (!cam)
    if (engine::GameObject* c = gameObject().Find("Main Camera")) cam = c->GetComponent<engine::Camera>();
  if (!cubes_ || !jumper_) {
    log().Error("GripJump: the screen has no \"Cubes\" or no \"Jumper\"; nothing can be played");
    return;
  }
  // Without a target the jumper's FixedUpdate returns at once, so it needs the first block before
  // it can move.
  if (cubes_->transform().ChildCount() > 0)
    jumper_->SetTargetCube(cubes_->transform().GetChild(0)->gameObject().GetComponent<GJ_Cube>());
  // A weak reference, so a report that comes after this component is gone does nothing.
  engine::WeakRef<GJ_GameMain> self(this);
  jumper_->SetCallBackFun([self](const std::string& data) {
    if (auto* main = self.Get()) main->JumpFum(data);
  });
  scene().SetTargetFrameRate(100);
  if (auto* audio = GJ_Audio::Instance(scene())) {
    audio->PlayBackgroundMusic();
    audio->PlayShot(audio->start);
  }
}

void GJ_GameMain::OnDestroy() {
  // An over-charge loop must not sound on over the end panel.
  if (auto* audio = GJ_Audio::Instance(scene())) audio->PlayStop();
}

void GJ_GameMain::JumpFum(const std::string& data) {
  // The jumper's other words, "tilt" and "drop", pass through here without effect.
  if (data == "stand") AddCube();
  // Every step after a fall reports "fail" again; only the first one ends the game.
  else if (data == "fail") end_.EndAfter(*this, p_GameEnd, kEndDelay);
}

void GJ_GameMain::OnExitGame() { end_.EndNow(*this, p_GameEnd); }

const GJ_Texture& GJ_GameMain::Pick(const std::vector<GJ_Texture>& list) {
  static const GJ_Texture kPlain{"plain", {0.9f, 0.9f, 0.9f, 1}};
  // Must come first: size() - 1 would wrap to a huge index for an empty list.
  if (list.empty()) return kPlain;
  std::uniform_int_distribution<size_t> index(0, list.size() - 1);
  return list[index(rng_)];
}

void GJ_GameMain::AddCube() {
  if (!cubes_) return;
  // Top, side, axis, distance and size are drawn in this order; changing it changes what a given
  // "gjSeed" produces.
  const GJ_Texture up = Pick(textures_up);
  const GJ_Texture border = Pick(textures_border);
  engine::GameObject* o = Prefab_Manage::AddObject(cubes_, p_cube);
  GJ_Cube* cube = o ? o->GetComponent<GJ_Cube>() : nullptr;
  if (!cube) {
    log().Error("GripJump: the block template makes no block");
    // A useless object must not stay under cubes_, where Update would count it as a block.
    // pos_last is still untouched, so the next attempt starts from the same place.
    if (o) o->Destroy();
    return;
  }
  cube->SetTexture(up, border);
  const int c = std::uniform_int_distribution<int>(0, 1)(rng_);
  const float r = std::uniform_real_distribution<float>(kMinDistance, kMaxDistance)(rng_);
  const float s = std::uniform_real_distribution<float>(kMinSize, kMaxSize)(rng_);
  // The path grows along +z or +x only: from (3, 1, 4) with r = 2 the next block is at (3, 1, 6)
  // or (5, 1, 4). GJ_Jumper::Fly relies on this to choose its somersault axis.
  const Vec3 p = c == 0 ? Vec3{pos_last.x, kCubeY, pos_last.z + r} : Vec3{pos_last.x + r, kCubeY, pos_last.z};
  cube->SetPos(p, s);
  // The older position has to be saved before pos_last is overwritten, as the camera needs both.
  pos_last2 = pos_last;
  pos_last = p;
  if (jumper_) jumper_->SetTargetCube(cube);
}

// Blocks at (0, 1, 0) and (2, 1, 0) have their midpoint at x = 1, so the goal is (-7, 5, -8).
Vec3 GJ_GameMain::CameraGoal() const {
  const Vec3 mid = (pos_last + pos_last2) * 0.5f;
  return {mid.x - kCameraBack, kCameraHeight, mid.z - kCameraBack};
}

void GJ_GameMain::Update() {
  if (scene().input().GetKeyDown("A")) AddCube();
  if (cam) {
    engine::Transform& t = cam->transform();
    const Vec3 p = t.localPosition;
    // A frame of 0.01 s covers 5% of the remaining way; the cap keeps a frame longer than 0.2 s
    // from overshooting.
    t.localPosition = p + (CameraGoal() - p) * std::min(1.f, time().deltaTime * kCameraFollow);
    if (ground_) {
      engine::Transform& g = ground_->transform();
      // Adding the camera's setback again keeps the ground centred on the point the camera
      // follows, so its edge is not reached however far the path goes.
      g.localPosition = {t.localPosition.x + kCameraBack, g.localPosition.y, t.localPosition.z + kCameraBack};
    }
  }
  if (!cubes_) return;
  // The oldest block goes once there are more than seven; one a frame, as a destroy takes effect at frame end.
  int alive = 0;
  engine::GameObject* oldest = nullptr;
  for (auto* child : cubes_->transform().Children())
    if (!child->gameObject().IsDestroying()) {
      if (!oldest) oldest = &child->gameObject();
      ++alive;
    }
  if (alive > kMaxCubes && oldest) oldest->Destroy();
}
