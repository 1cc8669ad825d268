#pragma once
// Grip Jump's shared sound player: its clips, the background music looping on the app's one GameMusic, and an
// effects player of its own for one-shots and the over-charge loop. The first instance in a scene becomes the
// shared one and moves to the top level so it outlives the screen that brought it; later ones remove themselves.
#include <string>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Scene;
}  // namespace engine

class GJ_Audio : public engine::Component {
 public:
  std::string backgroundMusic = "backgroundMusic";
  std::string combo1 = "combo1";
  std::string fall = "fall";
  std::string perfect = "perfect";
  std::string scale_intro = "scale_intro";
  std::string scale_loop = "scale_loop";
  std::string success = "success";
  std::string start = "start";

  // The shared instance of this scene, or nullptr.
  static GJ_Audio* Instance(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;

  void PlayBackgroundMusic();
  void PauseBackgroundMusic();
  void StopBackgroundMusic();
  // Once on the effects player, over whatever it plays.
  void PlayShot(const std::string& clip);
  // Sets the clip on the effects player, loops it and plays.
  void PlayLoop(const std::string& clip);
  void PlayStop();

  engine::AudioSource* Effects() const { return effects_; }

 private:
  // The clip, or "" (said once in the log) when the audio backend has no such clip.
  std::string Available(const std::string& clip);
  engine::AudioSource* effects_ = nullptr;
};
