#pragma once
// The sounds the games play, made from waveforms when the audio starts, so the app needs no sound files.
// Clips are looked up by name; add one with Register (a generator) or Alias (another name for a clip).
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

class ClipSynth {
 public:
  // Mono samples in [-1, 1] at the given rate.
  using Generator = std::function<std::vector<float>(int sampleRate)>;

  ClipSynth();  // with the built-in clips
  void Register(const std::string& name, Generator generator, bool loops = false);
  // `name` plays the clip called `target` (which may be registered later).
  void Alias(const std::string& name, const std::string& target);
  bool Has(const std::string& name) const;
  // Whether the clip is made to repeat seamlessly (music, held-charge hums).
  bool Loops(const std::string& name) const;
  std::vector<std::string> Names() const;
  // The registered clip a name plays (itself, or what its aliases lead to); empty when unknown.
  std::string Resolve(const std::string& name) const;
  // Registered clips only, without their aliases: each of these is made once.
  std::vector<std::string> ClipNames() const;
  // The samples of the clip, or none for an unknown name.
  std::vector<float> Make(const std::string& name, int sampleRate) const;

 private:
  struct Entry {
    Generator generator;
    bool loops;
  };
  const Entry* Find(const std::string& name) const;
  std::map<std::string, Entry> clips_;
  std::map<std::string, std::string> aliases_;
};

}  // namespace platform
