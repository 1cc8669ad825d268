#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// A small deterministic noise source, so every start makes the same sounds.
class Noise {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.f;
  }

 private:
  uint32_t state_ = 0x2545F491u;
};

std::vector<float> Buffer(int rate, double seconds) {
  return std::vector<float>(static_cast<size_t>(std::max(1.0, std::round(rate * seconds))), 0.f);
}

// Attack then exponential fall; the last milliseconds fade to zero so a clip never ends in a click.
double Envelope(double t, double length, double attack, double decay) {
  if (t < 0 || t >= length) return 0;
  const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double fadeOut = std::min(1.0, (length - t) / 0.005);
  return a * std::exp(-t / decay) * fadeOut;
}

void AddTone(std::vector<float>& out, int rate, double start, double length, double freq, double gain,
             double decay, double harmonics = 0) {
  const size_t from = static_cast<size_t>(start * rate);
  const size_t count = static_cast<size_t>(length * rate);
  // Sine and cosine advance by rotation and the decay by a constant factor: no transcendental call per sample,
  // which keeps the music loop quick to make at start-up.
  const double step = kTwoPi * freq / rate, cosStep = std::cos(step), sinStep = std::sin(step);
  const double fall = std::exp(-1.0 / (decay * rate));
  double sn = 0, cs = 1, level = 1;
  for (size_t k = 0; k < count && from + k < out.size(); ++k) {
    const double t = double(k) / rate;
    const double attack = std::min(1.0, t / 0.004), fadeOut = std::min(1.0, (length - t) / 0.005);
    const double wave = sn + harmonics * (0.5 * 2 * sn * cs + 0.25 * sn * (3 - 4 * sn * sn));
    out[from + k] += static_cast<float>(gain * attack * fadeOut * level * wave);
    const double nextSn = sn * cosStep + cs * sinStep;
    cs = cs * cosStep - sn * sinStep;
    sn = nextSn;
    level *= fall;
  }
}

// A tone gliding from f0 to f1 (the phase integrates the frequency so the glide is smooth).
std::vector<float> Glide(int rate, double seconds, double f0, double f1, double gain, double decay, bool square) {
  auto out = Buffer(rate, seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double f = f0 * std::pow(f1 / f0, t / seconds);
    phase += kTwoPi * f / rate;
    const double s = std::sin(phase);
    const double wave = square ? (s >= 0 ? 1.0 : -1.0) * 0.6 + 0.4 * s : s;
    out[i] = static_cast<float>(gain * Envelope(t, seconds, 0.003, decay) * wave);
  }
  return out;
}

// Noise through a one-pole low-pass whose cut-off moves from c0 to c1 (0..1 of the band).
std::vector<float> NoiseBurst(int rate, double seconds, double c0, double c1, double gain, double attack, double decay) {
  auto out = Buffer(rate, seconds);
  Noise noise;
  double y = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double c = c0 + (c1 - c0) * (t / seconds);
    y += c * (noise.Next() - y);
    out[i] = static_cast<float>(gain * Envelope(t, seconds, attack, decay) * y * 2);
  }
  return out;
}

void Limit(std::vector<float>& s) {
  for (float& v : s) v = std::clamp(v, -1.f, 1.f);
}

std::vector<float> Explosion(int rate) {
  auto out = NoiseBurst(rate, 0.7, 0.5, 0.02, 0.9, 0.002, 0.18);
  AddTone(out, rate, 0, 0.5, 55, 0.5, 0.15);
  Limit(out);
  return out;
}

std::vector<float> Hit(int rate) {
  auto out = NoiseBurst(rate, 0.15, 0.6, 0.1, 0.5, 0.001, 0.03);
  AddTone(out, rate, 0, 0.15, 160, 0.6, 0.05);
  Limit(out);
  return out;
}

std::vector<float> Notes(int rate, std::initializer_list<double> freqs, double step, double hold, double gain) {
  auto out = Buffer(rate, step * (freqs.size() - 1) + hold);
  double at = 0;
  for (double f : freqs) {
    AddTone(out, rate, at, hold, f, gain, hold / 3, 0.4);
    at += step;
  }
  Limit(out);
  return out;
}

// An eight-second loop: a bass note and a soft arpeggio over C, A minor, F and G. Every note ends inside its
// bar, so the end meets the start without a click.
std::vector<float> Music(int rate) {
  const double bar = 2.0;
  auto out = Buffer(rate, 4 * bar);
  const double chords[4][3] = {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63}, {174.61, 220.00, 261.63},
                               {196.00, 246.94, 293.66}};
  for (int c = 0; c < 4; ++c) {
    const double start = c * bar;
    AddTone(out, rate, start, bar - 0.02, chords[c][0] / 2, 0.22, 0.9);
    for (int n = 0; n < 8; ++n)
      AddTone(out, rate, start + n * bar / 8, bar / 8 - 0.01, chords[c][n % 3] * (n >= 4 ? 2 : 1), 0.12, 0.12, 0.3);
  }
  Limit(out);
  return out;
}

// A steady hum that wobbles; whole cycles of both the tone and the wobble fit the clip, so it loops seamlessly.
std::vector<float> Hum(int rate) {
  const double seconds = 0.5, f = 440, wobble = 6;
  auto out = Buffer(rate, seconds);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / out.size() * seconds;
    const double amp = 0.25 * (0.75 + 0.25 * std::sin(kTwoPi * wobble * t));
    out[i] = static_cast<float>(amp * (std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2 * f * t)));
  }
  return out;
}
}  // namespace

ClipSynth::ClipSynth() {
  Register("shoot", [](int r) { return Glide(r, 0.12, 1400, 420, 0.35, 0.05, true); });
  Register("explosion", Explosion);
  Register("hit", Hit);
  Register("flap", [](int r) { return NoiseBurst(r, 0.2, 0.05, 0.35, 0.6, 0.05, 0.08); });
  Register("score", [](int r) { return Notes(r, {880, 1318.5}, 0.08, 0.22, 0.35); });
  Register("die", [](int r) { return Glide(r, 0.55, 660, 110, 0.4, 0.3, false); });
  Register("perfect", [](int r) { return Notes(r, {880, 1108.7, 1318.5, 1760}, 0.07, 0.25, 0.3); });
  Register("combo", [](int r) { return Notes(r, {659.3, 987.8}, 0.1, 0.2, 0.35); });
  Register("start", [](int r) { return Notes(r, {523.25, 659.25, 783.99, 1046.5}, 0.1, 0.3, 0.3); });
  Register("charge", [](int r) { return Glide(r, 0.3, 300, 620, 0.3, 0.4, false); });
  Register("click", [](int r) { return Glide(r, 0.03, 2000, 1200, 0.3, 0.01, false); });
  Register("hum", Hum, true);
  Register("bgm", Music, true);
  // The names the games' sound players give their clips.
  Alias("bullet", "shoot");
  Alias("boom", "explosion");
  Alias("swoosh", "flap");
  Alias("point", "score");
  Alias("success", "score");
  Alias("fall", "die");
  Alias("combo1", "combo");
  Alias("scale_intro", "charge");
  Alias("scale_loop", "hum");
  Alias("backgroundMusic", "bgm");
  Alias("backgroundMusicClip", "bgm");
  Alias("music", "bgm");
}

void ClipSynth::Register(const std::string& name, Generator generator, bool loops) {
  aliases_.erase(name);
  clips_[name] = {std::move(generator), loops};
}

void ClipSynth::Alias(const std::string& name, const std::string& target) {
  if (name == target) return;
  clips_.erase(name);
  aliases_[name] = target;
}

std::string ClipSynth::Resolve(const std::string& name) const {
  std::string n = name;
  for (int hops = 0; hops < 8; ++hops) {  // bounded, so an alias loop cannot hang
    if (clips_.count(n)) return n;
    auto a = aliases_.find(n);
    if (a == aliases_.end()) return {};
    n = a->second;
  }
  return {};
}

const ClipSynth::Entry* ClipSynth::Find(const std::string& name) const {
  const std::string n = Resolve(name);
  if (n.empty()) return nullptr;
  return &clips_.find(n)->second;
}

std::vector<std::string> ClipSynth::ClipNames() const {
  std::vector<std::string> out;
  for (auto& [n, e] : clips_) out.push_back(n);
  return out;
}

bool ClipSynth::Has(const std::string& name) const { return Find(name) != nullptr; }

bool ClipSynth::Loops(const std::string& name) const {
  const Entry* e = Find(name);
  return e && e->loops;
}

std::vector<std::string> ClipSynth::Names() const {
  std::vector<std::string> out;
  for (auto& [n, e] : clips_) out.push_back(n);
  for (auto& [n, t] : aliases_)
    if (Has(n)) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<float> ClipSynth::Make(const std::string& name, int sampleRate) const {
  const Entry* e = Find(name);
  if (!e || sampleRate <= 0) return {};
  return e->generator(sampleRate);
}

}  // namespace platform
