#include "app/games/gripjump/GJ_Audio.h"

#include "app/framework/GameMusic.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

GJ_Audio* GJ_Audio::Instance(engine::Scene& scene) { return scene.services().Get<GJ_Audio>(); }

void GJ_Audio::Awake() {
  if (auto* shared = Instance(scene()); shared && shared != this) {
    gameObject().Destroy();
    return;
  }
  scene().services().Set<GJ_Audio>(this);
  gameObject().SetParent(nullptr, true);
  for (std::string* clip : {&backgroundMusic, &combo1, &fall, &perfect, &scale_intro, &scale_loop, &success, &start})
    *clip = Available(*clip);
  effects_ = &gameObject().AddComponent<engine::AudioSource>();
}

void GJ_Audio::OnDestroy() {
  if (Instance(scene()) == this) scene().services().Set<GJ_Audio>(nullptr);
}

std::string GJ_Audio::Available(const std::string& clip) {
  if (clip.empty() || scene().audio().HasClip(clip)) return clip;
  log().Warning("audio clip '" + clip + "' is not available; Grip Jump plays without it");
  return "";
}

void GJ_Audio::PlayBackgroundMusic() {
  if (!backgroundMusic.empty()) GameMusic::Ensure(scene()).PlayLoop(backgroundMusic);
}

void GJ_Audio::PauseBackgroundMusic() { GameMusic::Ensure(scene()).Pause(); }

void GJ_Audio::StopBackgroundMusic() { GameMusic::Ensure(scene()).Stop(); }

void GJ_Audio::PlayShot(const std::string& clip) {
  if (effects_ && !clip.empty()) effects_->PlayOneShot(clip);
}

void GJ_Audio::PlayLoop(const std::string& clip) {
  if (!effects_ || clip.empty()) return;
  effects_->Stop();
  effects_->clip = clip;
  effects_->loop = true;
  effects_->Play();
}

void GJ_Audio::PlayStop() {
  if (effects_) effects_->Stop();
}
