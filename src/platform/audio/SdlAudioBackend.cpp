#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace platform {

SdlAudioBackend::SdlAudioBackend(Options options) : options_(options) {}

SdlAudioBackend::~SdlAudioBackend() { Close(); }

// A second call while open returns at once, so clips registered after the first are not rendered.
// Failures leave through the silent lambda, which also closes what was already started.
bool SdlAudioBackend::Open(engine::Log& log) {
  log_ = &log;
  if (open_) return true;
  auto silent = [&](const std::string& why) {
    log.Warning("audio: no sound device (" + why + "); the app runs without sound");
    Close();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  sdlStarted_ = true;
  if (Mix_OpenAudio(options_.sampleRate, AUDIO_S16SYS, 2, options_.bufferSamples) != 0) return silent(Mix_GetError());
  // Set before the format check, so that a failure there makes Close shut the device too.
  open_ = true;
  // The device may differ from what was asked for, so the clips are made for the rate and channel
  // count it reports.
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1)
    return silent("unexpected device format");
  Mix_AllocateChannels(std::max(1, options_.mixerChannels));
  owner_.assign(static_cast<size_t>(std::max(1, options_.mixerChannels)), 0);

  for (const std::string& name : synth_.ClipNames()) {
    const std::vector<float> mono = synth_.Make(name, rate);
    if (mono.empty()) continue;
    Clip clip;
    clip.name = name;
    clip.pcm.resize(mono.size() * channels);
    for (size_t i = 0; i < mono.size(); ++i) {
      // Scales to 16 bits: 0.5 becomes 16384 and -1 becomes -32767.
      const auto v = static_cast<int16_t>(std::lround(std::clamp(mono[i], -1.f, 1.f) * 32767));
      for (int c = 0; c < channels; ++c) clip.pcm[i * channels + c] = v;
    }
    clips_.push_back(std::move(clip));
  }
  // Chunks point into the sample vectors, so they are made once the vector of clips stops moving.
  for (Clip& c : clips_)
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()), static_cast<Uint32>(c.pcm.size() * 2));
  log.Info("audio: " + DriverName() + " at " + std::to_string(rate) + " Hz, " + std::to_string(clips_.size()) +
           " clips");
  return true;
}

void SdlAudioBackend::OpenOnFirstPlay(engine::Log& log) {
  log_ = &log;
  openOnPlay_ = !open_;
}

// Channels are halted before their chunks are freed, and the sample vectors go last because the
// chunks only point into them. The two flags let this run after a partly failed Open.
void SdlAudioBackend::Close() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (Clip& c : clips_)
      if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    open_ = false;
  }
  clips_.clear();
  if (sdlStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlStarted_ = false;
  }
}

std::string SdlAudioBackend::DriverName() const {
  const char* d = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return d ? d : "silent";
}

SdlAudioBackend::Clip* SdlAudioBackend::FindClip(const std::string& name) {
  const std::string clip = synth_.Resolve(name);
  for (Clip& c : clips_)
    if (c.name == clip) return &c;
  return nullptr;
}

// Zero marks a mixer channel not used yet, so it is no valid id. If id 7 played on channel 2 and
// id 30 took it over, 7 yields -1.
int SdlAudioBackend::MixerChannelOf(int id) const {
  if (id <= 0) return -1;
  for (size_t ch = 0; ch < owner_.size(); ++ch)
    if (owner_[ch] == id) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
  return -1;
}

int SdlAudioBackend::Play(const std::string& clip, bool loop, float volume) {
  if (openOnPlay_ && log_ && synth_.Has(clip)) {
    openOnPlay_ = false;
    Open(*log_);
  }
  if (!open_) return silent_.Play(clip, loop, volume);
  Clip* c = FindClip(clip);
  if (!c || !c->chunk) return 0;
  int ch = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
  if (ch < 0) {
    // Every channel is busy: the sound started first gives way (ids grow with every start).
    int oldest = -1;
    for (size_t i = 0; i < owner_.size(); ++i)
      if (Mix_Playing(static_cast<int>(i)) && (oldest < 0 || owner_[i] < owner_[oldest])) oldest = static_cast<int>(i);
    if (oldest < 0) return 0;
    Mix_HaltChannel(oldest);
    ch = Mix_PlayChannel(oldest, c->chunk, loop ? -1 : 0);
    if (ch < 0) return 0;
  }
  if (static_cast<size_t>(ch) >= owner_.size()) owner_.resize(ch + 1, 0);
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f) *
                                              MIX_MAX_VOLUME)));
  owner_[ch] = ++nextId_;
  return nextId_;
}

void SdlAudioBackend::Stop(int id) {
  if (!open_) return silent_.Stop(id);
  if (const int ch = MixerChannelOf(id); ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudioBackend::Pause(int id) {
  if (!open_) return silent_.Pause(id);
  if (const int ch = MixerChannelOf(id); ch >= 0) Mix_Pause(ch);
}

void SdlAudioBackend::Resume(int id) {
  if (!open_) return silent_.Resume(id);
  if (const int ch = MixerChannelOf(id); ch >= 0) Mix_Resume(ch);
}

bool SdlAudioBackend::IsPlaying(int id) const {
  if (!open_) return silent_.IsPlaying(id);
  const int ch = MixerChannelOf(id);
  // The mixer counts a paused channel as playing, hence the second test.
  return ch >= 0 && !Mix_Paused(ch);
}

}  // namespace platform
