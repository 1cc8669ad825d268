#pragma once
// Stored preferences: string keys to text values in one JSON file (numbers an earlier version wrote are read
// and kept as they are). Every change is written at
// once through a temporary file and a rename, so a crash leaves either the old or the new file, never a mix.
// Several processes may share the file (a second window, the runner): a write takes the file's lock, reads it
// as it is now and changes only the keys this process set or deleted, so nobody undoes another's change.
// A file that cannot be read as preferences is moved aside (kept for the user), logged, and defaults are used.
// An integer beyond the signed 64-bit range reads as out of range (the fallback) and is kept as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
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
  // A number (an integer reads as its value); the fallback for a text or a non-finite value.
  float GetFloat(const std::string& key, float fallback = 0) const;
  void SetString(const std::string& key, const std::string& value);
  // Sets all of them with one write of the file, so they are stored together or not at all; false (values kept
  // in memory, a log line) when the write failed.
  bool SetStrings(const std::map<std::string, std::string>& values);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes this process's changes into the file now; false (and a log line) when it could not, the values
  // stay in memory and are written with the next save.
  bool Save();
  // Reads what other processes wrote meanwhile; this process's unsaved changes stay on top.
  void Reload();
  const std::filesystem::path& File() const { return file_; }
  // Called after the temporary file is complete and before the rename; tests use it to simulate a crash.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  // uint64_t holds only integers above the int64 range, so they are written back unchanged.
  using Value = std::variant<std::string, int64_t, double, uint64_t>;
  void Load();
  void Changed(const std::string& key);
  // The file's values, or nullopt when it is missing or not a preferences file (setAside: then moved aside).
  std::optional<std::map<std::string, Value>> ReadFile(bool setAside);
  Log& log_;
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  // Keys set or deleted since the last successful write; DeleteAll drops every key of the file too.
  std::set<std::string> changed_;
  bool clearAll_ = false;
  std::function<void()> beforeRename_;
};

}  // namespace engine
