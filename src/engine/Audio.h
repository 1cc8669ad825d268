#pragma once
// Sound playback: AudioSource components over an AudioBackend (SDL2_mixer on the desktop, silent in tests).
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Returns a channel id (>0), or 0 when the clip could not be played.
  virtual int Play(const std::string& clip, bool loop, float volume) = 0;
  virtual void Stop(int channel) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;
  virtual bool IsPlaying(int channel) const = 0;
  virtual bool HasClip(const std::string& clip) const = 0;
};

// Plays nothing but keeps the bookkeeping honest: loops play until stopped, one-shots count as finished at once.
class SilentAudioBackend : public AudioBackend {
 public:
  int Play(const std::string& clip, bool loop, float volume) override;
  void Stop(int channel) override { channels_.erase(channel); }
  void Pause(int channel) override;
  void Resume(int channel) override;
  bool IsPlaying(int channel) const override;
  bool HasClip(const std::string&) const override { return true; }
  struct PlayRecord {
    std::string clip;
    bool loop;
    float volume;
  };
  const std::vector<PlayRecord>& History() const { return history_; }

 private:
  struct Channel {
    bool loop, paused;
  };
  std::map<int, Channel> channels_;
  std::vector<PlayRecord> history_;
  int next_ = 0;
};

class AudioSource : public Component {
 public:
  std::string clip;
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;

  void Awake() override {
    if (playOnAwake) Play();
  }
  void OnDestroy() override { Stop(); }
  void Play();
  void PlayOneShot(const std::string& otherClip);
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const;

 private:
  int channel_ = 0;
  bool paused_ = false;
};

}  // namespace engine
