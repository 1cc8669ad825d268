/*
 * Keeps one looping audio source behind a scene service: Ensure finds or creates the component,
 * Awake registers it and adds the source, and the playback calls do nothing while there is no
 * source.
 */
#include "app/framework/GameMusic.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

GameMusic& GameMusic::Ensure(engine::Scene& scene) {
  if (auto* m = scene.services().Get<GameMusic>()) return *m;
  return scene.CreateObject("GameMusic").AddComponent<GameMusic>();
}

void GameMusic::Awake() {
  scene().services().Set<GameMusic>(this);
  source_ = &gameObject().AddComponent<engine::AudioSource>();
  source_->loop = true;
  source_->volume = kVolume;
}

void GameMusic::OnDestroy() {
  // Clears the service only while it still points here, so another instance registered since then
  // stays registered.
  if (scene().services().Get<GameMusic>() == this) scene().services().Set<GameMusic>(nullptr);
}

void GameMusic::PlayLoop(const std::string& clip) {
  if (!source_ || clip.empty()) return;
  if (source_->clip == clip && source_->IsPlaying()) return;
  source_->Stop();
  source_->clip = clip;
  source_->loop = true;
  source_->Play();
}

void GameMusic::Pause() {
  if (source_) source_->Pause();
}

void GameMusic::Stop() {
  if (source_) source_->Stop();
}

std::string GameMusic::Playing() const { return source_ && source_->IsPlaying() ? source_->clip : std::string(); }
