#pragma once
// Brick Ball's sounds: the point sound for bounces and bricks, the hit sound for the paddle, played once each
// on a shared effects source. The first instance in a scene becomes the shared one and moves to the top level
// so it outlives the screen that brought it; later instances remove themselves.
#include <string>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Scene;
}

class BB_Audio : public engine::Component {
 public:
  static constexpr const char* kPointClip = "point";
  static constexpr const char* kHitClip = "hit";

  std::string point = kPointClip;
  std::string hit = kHitClip;

  static BB_Audio* Instance(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;
  void PlayPoint();
  void PlayHit();

 private:
  engine::AudioSource* effects_ = nullptr;
};
