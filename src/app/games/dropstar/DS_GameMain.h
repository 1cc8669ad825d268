#pragma once
// Drop Star's main object: lays the first six rows, adds one below the lowest for every passed gap, lets its own
// camera glide after the course, and is replaced by the end-of-game panel exactly once: at the 101st row or by
// the score display's end control, whichever comes first.
#include <cstdint>

#include "app/framework/GameEndOnce.h"
#include "app/framework/PW_Filter2.h"
#include "app/framework/score/GameHooks.h"
#include "engine/Component.h"
#include "engine/Template.h"

namespace engine {
class Camera;
class GameObject;
}

class DS_GameMain : public engine::Component, public EndableGame, public GameEndSource {
 public:
  static constexpr int kStartRows = 6;
  static constexpr int kLastRow = 101;
  static constexpr float kCameraBandwidth = 0.3f;
  // The course is a portrait column: on a wider screen its width is this fraction of the camera's height, so
  // bars a fifth of the course wide stay thinner than the fixed 15 units between rows.
  static constexpr float kColumnAspect = 9.f / 16.f;

  // The sizes every piece takes from the game's own "Camera".
  struct Course {
    float halfHeight = 30;
    float halfWidth = 30 * kColumnAspect;
    float Width() const { return 2 * halfWidth; }
  };
  // The course of the Drop Star game `piece` belongs to (its nearest ancestor with a "Camera" child).
  static Course CourseOf(const engine::GameObject& piece);

  engine::Template p_GameEnd;
  float obstacle_y = 0;
  float dh = 15;
  int32_t index = 0;
  engine::Camera* camera = nullptr;
  PW_Filter2 filter2;
  bool startFlag = false;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  void AddObstacle();
  void OnEndGame() override;
  const engine::Template& GameEndTemplate() const override { return p_GameEnd; }
  bool HasEnded() const { return end_.Asked(); }
  // The height the camera aims at: 90 above the lowest row.
  float CameraTarget() const { return obstacle_y + 5 * dh + 15; }

 private:
  GameEndOnce end_;
};
