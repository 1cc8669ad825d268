#pragma once
// Sound through SDL2_mixer: one-shot effects and looping music on mixer channels, from clips synthesised when
// the device opens. Without a sound device it plays silently (said once in the log) and the app runs on.
// SDL's audio state is process-wide: open one of these at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "platform/audio/ClipSynth.h"

struct Mix_Chunk;

namespace engine {
class Log;
}

namespace platform {

class SdlAudioBackend : public engine::AudioBackend {
 public:
  struct Options {
    int sampleRate = 44100;
    int mixerChannels = 24;  // sounds at once; the oldest gives way when all are busy
    int bufferSamples = 1024;
  };
  SdlAudioBackend() : SdlAudioBackend(Options{}) {}
  explicit SdlAudioBackend(Options options);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Opens the sound device and makes every clip; false (then silent) when no device could be opened.
  bool Open(engine::Log& log);
  // Opens the device when the first sound is played instead: the mixer's thread wakes the process many times a
  // second, which a screen that plays nothing should not pay for.
  void OpenOnFirstPlay(engine::Log& log);
  bool IsOpen() const { return open_; }
  // Register clips here before Open.
  ClipSynth& Clips() { return synth_; }
  std::string DriverName() const;

  int Play(const std::string& clip, bool loop, float volume) override;
  void Stop(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  bool HasClip(const std::string& clip) const override { return synth_.Has(clip); }

 private:
  struct Clip {
    std::string name;
    std::vector<int16_t> pcm;  // interleaved at the device's rate and channel count
    Mix_Chunk* chunk = nullptr;
  };
  Clip* FindClip(const std::string& name);
  // The mixer channel playing this id, or -1 when it finished or another sound took the channel.
  int MixerChannelOf(int id) const;
  void Close();

  Options options_;
  ClipSynth synth_;
  std::vector<Clip> clips_;
  std::vector<int> owner_;  // engine channel id last started on each mixer channel
  int nextId_ = 0;
  bool open_ = false;
  bool openOnPlay_ = false;
  bool sdlStarted_ = false;
  engine::Log* log_ = nullptr;
  engine::SilentAudioBackend silent_;  // stands in while no device is open
};

}  // namespace platform
