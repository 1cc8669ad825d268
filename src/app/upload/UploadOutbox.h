#pragma once
// Uploads that have not reached the backend yet, kept in one small JSON file so a failed or interrupted upload
// is sent again later instead of being lost. Every record gets a client id, sent with it as "clientId", so the
// backend can tell a retry from a new record. The file is replaced atomically on every change.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class Log;
}
class Settings;

class UploadOutbox {
 public:
  struct Entry {
    std::string clientId;
    std::string path;             // cloud function path, e.g. "/gameAddSportData"
    nlohmann::ordered_json body;  // the request record with "clientId" as its last member
    int attempts = 0;             // failed sends so far
  };
  // Oldest records are dropped beyond this many, with a log line; the file stays small whatever happens.
  static constexpr size_t kMaxEntries = 500;

  UploadOutbox(engine::Log& log, std::filesystem::path file);  // an empty path keeps the outbox in memory only
  // "outboxFile" when set; else outbox.json in the data folder when one was given ("dataDir" differing from the
  // default); else $XDG_STATE_HOME/brevantix/outbox.json (~/.local/state/brevantix/outbox.json).
  static std::filesystem::path DefaultFile(const Settings* settings);

  // Keeps a request body for sending and returns its fresh client id.
  std::string Add(const std::string& path, nlohmann::ordered_json body);
  // Forgets a delivered record; false when it is not there.
  bool Remove(const std::string& clientId);
  void CountFailure(const std::string& clientId);
  const Entry* Find(const std::string& clientId) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  size_t Size() const { return entries_.size(); }
  const std::filesystem::path& File() const { return file_; }
  // False when the last write failed; the records are then kept in memory and written with the next change.
  bool Saved() const { return saved_; }
  // For tests: called with the temporary file complete, before it replaces the outbox.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }

  static std::string NewClientId();

 private:
  void Load();
  void Save();

  engine::Log& log_;
  std::filesystem::path file_;
  std::vector<Entry> entries_;
  bool saved_ = true;
  std::function<void()> beforeRename_;
};
