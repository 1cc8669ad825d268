#include "app/framework/Settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

std::filesystem::path Settings::DefaultFile() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::filesystem::path(x) / "brevantix/settings.json";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config/brevantix/settings.json";
  return "brevantix-settings.json";
}

void Settings::LoadFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file);
  std::stringstream buf;
  buf << in.rdbuf();
  auto j = nlohmann::json::parse(buf.str(), nullptr, false);
  if (!in || j.is_discarded() || !j.is_object()) {
    log_.Warning("settings file " + file.string() + " is not a JSON object; using defaults");
    return;
  }
  for (auto& [k, v] : j.items()) {
    if (v.is_string()) values_[k] = v.get<std::string>();
    else if (v.is_boolean()) values_[k] = v.get<bool>() ? "true" : "false";
    else if (v.is_number()) values_[k] = v.dump();
    else log_.Warning("settings: '" + k + "' must be a text, number or true/false; ignored");
  }
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  double v = 0;
  const auto& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) {
    log_.Warning("settings: '" + key + "' is not a number: '" + s + "'; using the default");
    return fallback;
  }
  return v;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (it->second == "true" || it->second == "1" || it->second == "yes") return true;
  if (it->second == "false" || it->second == "0" || it->second == "no") return false;
  log_.Warning("settings: '" + key + "' is not true/false: '" + it->second + "'; using the default");
  return fallback;
}
