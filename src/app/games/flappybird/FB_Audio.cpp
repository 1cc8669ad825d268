#include "app/games/flappybird/FB_Audio.h"

#include "app/framework/GameMusic.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

FB_Audio* FB_Audio::Instance(engine::Scene& scene) { return scene.services().Get<FB_Audio>(); }

void FB_Audio::Awake() {
  if (auto* shared = Instance(scene()); shared && shared != this) {
    gameObject().Destroy();
    return;
  }
  scene().services().Set<FB_Audio>(this);
  gameObject().SetParent(nullptr, true);
  for (std::string* clip : {&backgroundMusic, &die, &hit, &swoosh, &point}) *clip = Available(*clip);
  effects_ = &gameObject().AddComponent<engine::AudioSource>();
}

std::string FB_Audio::Available(const std::string& clip) {
  auto& audio = scene().audio();
  if (clip.empty() || audio.HasClip(clip)) return clip;
  const std::string prefix = "fb_";
  if (clip.rfind(prefix, 0) == 0 && audio.HasClip(clip.substr(prefix.size()))) return clip.substr(prefix.size());
  log().Warning("audio clip '" + clip + "' is not available; the game plays without it");
  return "";
}

void FB_Audio::OnDestroy() {
  if (Instance(scene()) == this) scene().services().Set<FB_Audio>(nullptr);
}

void FB_Audio::PlayBackgroundMusic() {
  if (!backgroundMusic.empty()) GameMusic::Ensure(scene()).PlayLoop(backgroundMusic);
}
void FB_Audio::PauseBackgroundMusic() { GameMusic::Ensure(scene()).Pause(); }
void FB_Audio::StopBackgroundMusic() { GameMusic::Ensure(scene()).Stop(); }

void FB_Audio::PlayOnce(const std::string& clip) {
  if (effects_ && !clip.empty()) effects_->PlayOneShot(clip);
}
void FB_Audio::PlayDie() { PlayOnce(die); }
void FB_Audio::PlayHit() { PlayOnce(hit); }
void FB_Audio::PlaySwoosh() { PlayOnce(swoosh); }
void FB_Audio::PlayPoint() { PlayOnce(point); }
