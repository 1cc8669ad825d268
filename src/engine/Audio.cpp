/*
 * Drives playback through channel ids: an AudioSource keeps the id from its last Play and hands it
 * to the scene's backend to pause, resume or stop, with 0 meaning no channel. The silent backend
 * logs each request but stores entries for loops alone, so a one-shot gets a nonzero id that never
 * reports as playing.
 */
#include "engine/Audio.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

int SilentAudioBackend::Play(const std::string& clip, bool loop, float volume) {
  history_.push_back({clip, loop, volume});
  if (!loop) return ++next_;  // finished at once
  channels_[++next_] = {true, false};
  return next_;
}
void SilentAudioBackend::Pause(int channel) {
  if (auto it = channels_.find(channel); it != channels_.end()) it->second.paused = true;
}
void SilentAudioBackend::Resume(int channel) {
  if (auto it = channels_.find(channel); it != channels_.end()) it->second.paused = false;
}
bool SilentAudioBackend::IsPlaying(int channel) const {
  auto it = channels_.find(channel);
  return it != channels_.end() && !it->second.paused;
}

void AudioSource::Play() {
  if (clip.empty()) return;
  auto& audio = scene().audio();
  // Must come before channel_ is overwritten: the old id would be lost and a running loop could no
  // longer be stopped.
  if (channel_) audio.Stop(channel_);
  channel_ = audio.Play(clip, loop, volume);
  paused_ = false;
  if (!channel_) log().Warning("audio clip '" + clip + "' could not be played");
}

void AudioSource::PlayOneShot(const std::string& otherClip) {
  // The id is not kept, so a later Stop or Pause leaves this sound alone.
  if (!scene().audio().Play(otherClip, false, volume)) log().Warning("audio clip '" + otherClip + "' could not be played");
}

void AudioSource::Pause() {
  if (channel_) scene().audio().Pause(channel_);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (channel_) scene().audio().Resume(channel_);
  paused_ = false;
}

void AudioSource::Stop() {
  if (channel_) scene().audio().Stop(channel_);
  channel_ = 0;
  paused_ = false;
}

bool AudioSource::IsPlaying() const { return channel_ && !paused_ && scene().audio().IsPlaying(channel_); }

}  // namespace engine
