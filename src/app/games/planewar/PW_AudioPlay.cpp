#include "app/games/planewar/PW_AudioPlay.h"

#include "app/framework/GameMusic.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

PW_AudioPlay* PW_AudioPlay::Instance(engine::Scene& scene) { return scene.services().Get<PW_AudioPlay>(); }

void PW_AudioPlay::Awake() {
  if (auto* shared = Instance(scene()); shared && shared != this) {
    gameObject().Destroy();
    return;
  }
  scene().services().Set<PW_AudioPlay>(this);
  gameObject().SetParent(nullptr, true);
  for (std::string* clip : {&backgroundMusicClip, &boom, &bullet}) *clip = Available(*clip);
  effects_ = &gameObject().AddComponent<engine::AudioSource>();
}

std::string PW_AudioPlay::Available(const std::string& clip) {
  auto& audio = scene().audio();
  if (clip.empty() || audio.HasClip(clip)) return clip;
  // A backend without the game's own clips may still have the generic one of the same sound.
  const std::string prefix = "pw_";
  if (clip.rfind(prefix, 0) == 0 && audio.HasClip(clip.substr(prefix.size()))) return clip.substr(prefix.size());
  log().Warning("audio clip '" + clip + "' is not available; Plane War plays without it");
  return "";
}

void PW_AudioPlay::OnDestroy() {
  if (Instance(scene()) == this) scene().services().Set<PW_AudioPlay>(nullptr);
}

void PW_AudioPlay::PlayBackgroundMusic() {
  if (!backgroundMusicClip.empty()) GameMusic::Ensure(scene()).PlayLoop(backgroundMusicClip);
}

void PW_AudioPlay::PauseBackgroundMusic() { GameMusic::Ensure(scene()).Pause(); }

void PW_AudioPlay::StopBackgroundMusic() { GameMusic::Ensure(scene()).Stop(); }

void PW_AudioPlay::PlayBoom() {
  if (effects_ && !boom.empty()) effects_->PlayOneShot(boom);
}

void PW_AudioPlay::PlayBullet() {
  if (effects_ && !bullet.empty()) effects_->PlayOneShot(bullet);
}
