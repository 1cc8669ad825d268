#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"
#include "fileio/AtomicFile.h"

namespace engine {
namespace fs = std::filesystem;

Prefs::Prefs(Log& log) : log_(log) {}

Prefs::Prefs(Log& log, fs::path file) : log_(log), file_(std::move(file)) { Load(); }

fs::path Prefs::DefaultFile(const fs::path& dataDir) { return dataDir / "prefs.json"; }

// The explicit override wins, then the environment, then the working directory. A variable that is
// set but empty counts as not set.
fs::path Prefs::DataDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "brevantix";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/brevantix";
  return fs::current_path() / "brevantix-data";
}

std::optional<std::map<std::string, Prefs::Value>> Prefs::ReadFile(bool setAside) {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return std::nullopt;
  const fileio::ReadResult read = fileio::ReadWhole(file_, kMaxFileBytes);
  std::string problem;
  if (read.tooLarge) {
    problem = "is too large (" + std::to_string(read.size) + " bytes)";
  } else if (!read.ok) {
    problem = "cannot be read";
  } else {
    auto j = nlohmann::json::parse(read.text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      problem = "is not a preferences file";
    } else {
      std::map<std::string, Value> values;
      for (auto& [k, v] : j.items()) {
        if (v.is_string()) values[k] = v.get<std::string>();
        else if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
          values[k] = v.get<uint64_t>();
        else if (v.is_number_integer()) values[k] = v.get<int64_t>();
        else if (v.is_number_float()) values[k] = v.get<double>();
        else log_.Warning("preferences: value of '" + k + "' has an unknown type; ignored");
      }
      return values;
    }
  }
  if (!setAside) return std::nullopt;
  const fs::path aside = fileio::AsideName(file_);
  fs::rename(file_, aside, ec);
  log_.Warning("preferences file " + file_.string() + " " + problem + "; " +
               (ec ? "could not move it aside (" + ec.message() + ")" : "kept as " + aside.string()) +
               "; starting with defaults");
  return std::nullopt;
}

void Prefs::Load() {
  fileio::FileLock lock(file_);
  fileio::RemoveLeftovers(file_);
  if (auto disk = ReadFile(true)) values_ = std::move(*disk);
}

void Prefs::Reload() {
  if (file_.empty()) return;
  fileio::FileLock lock(file_);
  auto disk = ReadFile(false);
  if (!disk) return;
  std::map<std::string, Value> merged = clearAll_ ? std::map<std::string, Value>{} : std::move(*disk);
  for (const auto& k : changed_) {
    if (auto it = values_.find(k); it != values_.end()) merged[k] = it->second;
    else merged.erase(k);
  }
  values_ = std::move(merged);
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* d = std::get_if<double>(&it->second)) return std::isfinite(*d) ? static_cast<float>(*d) : fallback;
  if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<float>(*i);  // 2 written by hand means 2.0
  return fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Changed(key);
}
bool Prefs::SetStrings(const std::map<std::string, std::string>& values) {
  for (const auto& [k, v] : values) {
    values_[k] = v;
    changed_.insert(k);
  }
  return Save();
}
void Prefs::DeleteKey(const std::string& key) {
  if (values_.erase(key)) Changed(key);
}
void Prefs::DeleteAll() {
  values_.clear();
  changed_.clear();
  clearAll_ = true;
  if (!file_.empty()) Save();
}

void Prefs::Changed(const std::string& key) {
  changed_.insert(key);
  if (!file_.empty()) Save();
}

bool Prefs::Save() {
  if (file_.empty()) return true;
  fileio::FileLock lock(file_);
  // The file as it is now, with only this process's changes on it.
  std::optional<std::map<std::string, Value>> disk;
  if (!clearAll_) disk = ReadFile(false);
  std::map<std::string, Value> merged;
  if (!disk) {
    merged = values_;
  } else {
    merged = std::move(*disk);
    for (const auto& k : changed_) {
      if (auto it = values_.find(k); it != values_.end()) merged[k] = it->second;
      else merged.erase(k);
    }
  }
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (auto& [key, value] : merged) {
    const std::string& k = key;  // clang 14 cannot capture a structured binding
    std::visit([&](auto& x) { j[k] = x; }, value);
  }
  fileio::WriteOptions options;
  options.beforeRename = beforeRename_;
  if (const std::string why = fileio::WriteAtomically(file_, j.dump(2) + "\n", options); !why.empty()) {
    log_.Error("preferences: could not write " + file_.string() + ": " + why);
    return false;
  }
  values_ = std::move(merged);
  changed_.clear();
  clearAll_ = false;
  return true;
}

}  // namespace engine
