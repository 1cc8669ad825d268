#pragma once
// Stored preferences: string keys to string, int or float values in one JSON file. Every change is written at
// once through a temporary file and a rename, so a crash leaves either the old or the new file, never a mix.
// A file that cannot be read as preferences is moved aside (kept for the user), logged, and defaults are used.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Log;

class Prefs {
 public:
  // A preferences file beyond this is not read into memory: it is set aside like an unreadable one.
  static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

  explicit Prefs(Log& log);                                // in memory only
  Prefs(Log& log, std::filesystem::path file);             // loads file if present
  // The preferences file of the app: <dataDir>/prefs.json.
  static std::filesystem::path DefaultFile(const std::filesystem::path& dataDir);
  // $XDG_DATA_HOME/brevantix, else ~/.local/share/brevantix, unless an override is given.
  static std::filesystem::path DataDir(const std::string& overrideDir = {});

  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  // Sets all of them with one write of the file, so they are stored together or not at all; false (values kept
  // in memory, a log line) when the write failed.
  bool SetStrings(const std::map<std::string, std::string>& values);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the file now; false (and a log line) when it could not, the values stay in memory.
  bool Save();
  const std::filesystem::path& File() const { return file_; }
  // Called after the temporary file is complete and before the rename; tests use it to simulate a crash.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  using Value = std::variant<std::string, int64_t, double>;
  void Load();
  void Changed();
  Log& log_;
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  std::function<void()> beforeRename_;
};

}  // namespace engine
