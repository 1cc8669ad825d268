#pragma once
// The one music loop of the running app: every game's sound player plays its background music through it, so
// entering a game replaces the loop of the game before instead of adding a second one. It lives on a top-level
// object "GameMusic", the scene's GameMusic service, created on first use.
#include <string>

#include "engine/Component.h"

namespace engine {
class AudioSource;
class Scene;
}  // namespace engine

class GameMusic : public engine::Component {
 public:
  static constexpr float kVolume = 0.5f;
  static GameMusic& Ensure(engine::Scene& scene);

  void Awake() override;
  void OnDestroy() override;

  // Loops `clip`; a loop already playing it goes on uninterrupted, any other loop stops first.
  void PlayLoop(const std::string& clip);
  void Pause();
  void Stop();
  // The clip looping now, "" when none.
  std::string Playing() const;

 private:
  engine::AudioSource* source_ = nullptr;
};
