#pragma once
// Grip Jump's screen: places a new block after every landing, follows the newest two blocks with the camera,
// keeps at most seven blocks, and ends the game half a second after the first fall, exactly once.
#include <random>
#include <string>
#include <vector>

#include "app/framework/GameEndOnce.h"
#include "app/games/gripjump/GJ_Texture.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Template.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
class GJ_Jumper;

class GJ_GameMain : public engine::Component {
 public:
  static constexpr int kMaxCubes = 7;
  static constexpr double kEndDelay = 0.5;
  static constexpr float kCameraBack = 8;     // the camera stands this far back in x and in z
  static constexpr float kCameraHeight = 5;
  static constexpr float kCameraFollow = 5;   // eases by min(1, frame time x this) a frame
  static constexpr float kCubeY = 1;
  static constexpr float kMinDistance = 1, kMaxDistance = 3;
  static constexpr float kMinSize = 0.8f, kMaxSize = 1.1f;
  static constexpr float kGroundSize = 300;

  engine::Template p_cube;
  engine::Template p_GameEnd;
  std::vector<GJ_Texture> textures_up;
  std::vector<GJ_Texture> textures_border;
  engine::Camera* cam = nullptr;
  engine::Vec3 pos_last;
  engine::Vec3 pos_last2;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The jumper's reports: "stand" places the next block, "fail" ends the game.
  void JumpFum(const std::string& data);
  void AddCube();
  void OnExitGame();

  // Where the camera is heading: the midpoint of the newest two blocks, moved back and up.
  engine::Vec3 CameraGoal() const;
  GJ_Jumper* Jumper() const { return jumper_; }
  engine::GameObject* Cubes() const { return cubes_; }
  bool HasEnded() const { return end_.Asked(); }
  // Randomness of this game; seeded from the setting "gjSeed" when it is set, so a run can be repeated.
  std::mt19937& Rng() { return rng_; }

 private:
  const GJ_Texture& Pick(const std::vector<GJ_Texture>& list);

  std::mt19937 rng_;
  GameEndOnce end_;
  GJ_Jumper* jumper_ = nullptr;
  engine::GameObject* cubes_ = nullptr;
  engine::GameObject* ground_ = nullptr;
};
