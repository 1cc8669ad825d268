#pragma once
// The shared sound player of the arcade games: a thin table of its clips, the music looping on the app's one
// GameMusic (so two games' loops never play at once), overlapping effects on its own source.
// The first instance in a scene becomes the shared one and moves to the top level so it outlives the screen
// that brought it; later instances remove themselves.
#include <string>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Scene;
}

class PW_AudioPlay : public engine::Component {
 public:
  // Clip names the audio backend synthesises.
  static constexpr const char* kMusicClip = "pw_bgm";
  static constexpr const char* kBoomClip = "pw_explosion";
  static constexpr const char* kBulletClip = "pw_shoot";

  std::string backgroundMusicClip = kMusicClip;
  std::string boom = kBoomClip;
  std::string bullet = kBulletClip;

  // The shared instance of this scene, or nullptr.
  static PW_AudioPlay* Instance(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  void PlayBoom();
  void PlayBullet();

 private:
  // The clip, the backend's generic clip of the same sound, or "" (and a log line) when it has neither.
  std::string Available(const std::string& clip);
  engine::AudioSource* effects_ = nullptr;
};
