#pragma once
// The app's settings: a JSON file of key -> value, overridden by the command line. Every key the app reads is in
// the table of Settings.cpp with the values it takes; Check() at start refuses a bad value with the key and the
// reason and warns about an unknown key (naming the nearest known one), so a typo is seen before it matters.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Log;
}

class Settings {
 public:
  // A settings file beyond this is not read (it cannot be a hand-written settings file).
  static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

  explicit Settings(engine::Log& log) : log_(log) {}
  // $XDG_CONFIG_HOME/brevantix/settings.json (or ~/.config/...).
  static std::filesystem::path DefaultFile();
  // A missing file is fine; an unreadable, broken or absurdly large one is reported and ignored. A number too
  // large for a double (1e999) is kept as its text, for Check() to refuse by name.
  void LoadFile(const std::filesystem::path& file);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback) const;
  bool GetBool(const std::string& key, bool fallback) const;
  // A seed: a whole number 0 .. 4294967295; nullopt (and a log line) when absent or anything else.
  std::optional<uint32_t> GetSeed(const std::string& key) const;
  const std::map<std::string, std::string>& All() const { return values_; }

  // One message per refused value ("setting cloudTimeout: 'abc' is not a number"), logged as errors; unknown
  // keys are logged as warnings only.
  std::vector<std::string> Check() const;
  // The known key closest to `key` when it is plausibly a typo of it, else "".
  static std::string NearestKnownKey(const std::string& key);
  static bool IsKnownKey(const std::string& key);
  // Why `value` is not acceptable for the known key `key` ("" when it is, or when the key is unknown).
  static std::string Refusal(const std::string& key, const std::string& value);

 private:
  engine::Log& log_;
  std::map<std::string, std::string> values_;
};
