#pragma once
// The sound player Flappy Bird, Brick Ball and Drop Star share: the music loops on the app's one GameMusic, the
// effects play once on its own source. The first instance becomes the shared one and moves to the top level so
// it outlives the screen that brought it; later instances remove themselves.
#include <string>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Scene;
}

class FB_Audio : public engine::Component {
 public:
  // Clip names the audio backend synthesises; a backend without them plays the generic clip of the same sound.
  std::string backgroundMusic = "fb_bgm";
  std::string die = "fb_die";
  std::string hit = "fb_hit";
  std::string swoosh = "fb_swoosh";
  std::string point = "fb_point";

  static FB_Audio* Instance(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  void PlayDie();
  void PlayHit();
  void PlaySwoosh();
  void PlayPoint();

 private:
  std::string Available(const std::string& clip);
  void PlayOnce(const std::string& clip);
  engine::AudioSource* effects_ = nullptr;
};
