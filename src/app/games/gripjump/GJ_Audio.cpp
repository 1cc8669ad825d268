/*
 * Passes music and single sounds on to the shared player and runs the loop on effects_ itself; a
 * missing player or an empty clip name makes PlayLoop do nothing.
 */
#include "app/games/gripjump/GJ_Audio.h"

#include "engine/Audio.h"

void GJ_Audio::PlayBackgroundMusic() { PlayMusic(backgroundMusic); }
void GJ_Audio::PauseBackgroundMusic() { PauseMusic(); }
void GJ_Audio::StopBackgroundMusic() { StopMusic(); }
void GJ_Audio::PlayShot(const std::string& clip) { PlayOnce(clip); }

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
