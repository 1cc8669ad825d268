/*
 * Plays two effects through one audio source, shared by way of the scene's services. Awake
 * registers the first instance before it prepares the clips, and a clip that is not available is
 * blanked, which turns its play method into a no-op.
 */
#include "app/games/brickball/BB_Audio.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

BB_Audio* BB_Audio::Instance(engine::Scene& scene) { return scene.services().Get<BB_Audio>(); }

void BB_Audio::Awake() {
  if (auto* shared = Instance(scene()); shared && shared != this) {
    gameObject().Destroy();
    return;
  }
  scene().services().Set<BB_Audio>(this);
  gameObject().SetParent(nullptr, true);
  for (std::string* clip : {&point, &hit})
    if (!clip->empty() && !scene().audio().HasClip(*clip)) {
      log().Warning("audio clip '" + *clip + "' is not available; Brick Ball plays without it");
      clip->clear();
    }
  effects_ = &gameObject().AddComponent<engine::AudioSource>();
}

void BB_Audio::OnDestroy() {
  // A duplicate removed in Awake also ends up here; the comparison stops it from unregistering the
  // shared instance.
  if (Instance(scene()) == this) scene().services().Set<BB_Audio>(nullptr);
}

void BB_Audio::PlayPoint() {
  if (effects_ && !point.empty()) effects_->PlayOneShot(point);
}

void BB_Audio::PlayHit() {
  if (effects_ && !hit.empty()) effects_->PlayOneShot(hit);
}
