#pragma once
// What the games' shared sound players have in common: one instance per scene (a later one removes itself),
// moved to the top level so it outlives the screen that brought it, its clips checked against the audio backend
// once, effects on a source of its own and the music on the app's one GameMusic (so two loops never play at once).
// A player derives from SharedSoundPlayer<itself> and lists its clip fields in Clips().
#include <string>
#include <vector>

#include "app/framework/GameMusic.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

template <class Derived>
class SharedSoundPlayer : public engine::Component {
 public:
  // The shared instance of this scene, or nullptr.
  static Derived* Instance(engine::Scene& scene) { return scene.services().Get<Derived>(); }

  void Awake() override {
    if (auto* shared = Instance(scene()); shared && shared != this) {
      gameObject().Destroy();
      return;
    }
    scene().services().template Set<Derived>(static_cast<Derived*>(this));
    gameObject().SetParent(nullptr, true);
    for (std::string* clip : static_cast<Derived*>(this)->Clips()) *clip = Available(*clip);
    effects_ = &gameObject().template AddComponent<engine::AudioSource>();
  }

  void OnDestroy() override {
    if (Instance(scene()) == this) scene().services().template Set<Derived>(nullptr);
  }

  engine::AudioSource* Effects() const { return effects_; }

 protected:
  // genericPrefix: a backend without the game's own clip ("fb_hit") may have the generic one ("hit"); empty for
  // none. player: who the log says plays on without a missing clip.
  SharedSoundPlayer(std::string genericPrefix, std::string player)
      : genericPrefix_(std::move(genericPrefix)), player_(std::move(player)) {}

  // The clip, the backend's generic clip of the same sound, or "" (and a log line) when it has neither.
  std::string Available(const std::string& clip) {
    auto& audio = scene().audio();
    if (clip.empty() || audio.HasClip(clip)) return clip;
    if (!genericPrefix_.empty() && clip.rfind(genericPrefix_, 0) == 0 &&
        audio.HasClip(clip.substr(genericPrefix_.size())))
      return clip.substr(genericPrefix_.size());
    log().Warning("audio clip '" + clip + "' is not available; " + player_ + " plays without it");
    return "";
  }

  void PlayOnce(const std::string& clip) {
    if (effects_ && !clip.empty()) effects_->PlayOneShot(clip);
  }
  void PlayMusic(const std::string& clip) {
    if (!clip.empty()) GameMusic::Ensure(scene()).PlayLoop(clip);
  }
  void PauseMusic() { GameMusic::Ensure(scene()).Pause(); }
  void StopMusic() { GameMusic::Ensure(scene()).Stop(); }

  engine::AudioSource* effects_ = nullptr;

 private:
  std::string genericPrefix_;
  std::string player_;
};
