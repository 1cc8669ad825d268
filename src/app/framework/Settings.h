#pragma once
// The app's settings: a JSON file of key -> value, overridden by the command line. Keys in use: "device"
// ("sim" or "bluez"), "simMode", "cloudOrigin", "staticOrigin", "cloudConnectTimeout", "cloudTimeout",
// "allowInsecureCloud" and others documented where they are read.
#include <filesystem>
#include <map>
#include <string>

namespace engine {
class Log;
}

class Settings {
 public:
  explicit Settings(engine::Log& log) : log_(log) {}
  // $XDG_CONFIG_HOME/brevantix/settings.json (or ~/.config/...).
  static std::filesystem::path DefaultFile();
  // A missing file is fine; an unreadable one is reported and ignored.
  void LoadFile(const std::filesystem::path& file);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback) const;
  bool GetBool(const std::string& key, bool fallback) const;
  const std::map<std::string, std::string>& All() const { return values_; }

 private:
  engine::Log& log_;
  std::map<std::string, std::string> values_;
};
