#pragma once
// Uploads that have not reached the backend yet, kept in one small JSON file so a failed or interrupted upload
// is sent again later instead of being lost. Every record gets a client id, sent with it as "clientId", so the
// backend can tell a retry from a new record. The file is replaced atomically on every change, under a lock
// (<file>.lock), after reloading and merging what another process sharing the file wrote meanwhile. A record
// the backend will never take goes to a dead-letter file beside it (<file>.dead.json), never just deleted; the
// dead-letter file holds each record once, and its records can be moved back to be sent again. A single record
// that cannot be read is kept in a <file>.corrupt-<time> file, never dropped at the next write.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "fileio/AtomicFile.h"

#include "engine/Log.h"
class Settings;

class UploadOutbox {
 public:
  struct Entry {
    std::string clientId;
    std::string path;             // cloud function path, e.g. "/gameAddSportData"
    nlohmann::ordered_json body;  // the request record with "clientId" as its last member
    int attempts = 0;             // failed sends so far
    int refusals = 0;             // of those, the ones the backend answered with something other than success
  };
  // Beyond this many the oldest records are set aside in the dead-letter file, so the outbox stays small.
  static constexpr size_t kMaxEntries = 500;
  // An outbox file beyond this is not read into memory: it is set aside like an unreadable one.
  static constexpr std::uintmax_t kMaxFileBytes = 8u << 20;
  // The file steps a write goes through, for tests that make one of them fail.
  using Step = fileio::Step;
  // Returns the errno to fail that step with, or 0 to go ahead.
  using FaultHook = std::function<int(Step)>;

  // An empty path keeps the outbox in memory only. Without trimAtLoad, a file over kMaxEntries is read as it is
  // and left for TrimFile() to cut down on a worker thread; TrimDone() then picks up its result.
  UploadOutbox(engine::Log& log, std::filesystem::path file, bool trimAtLoad = true);
  // Sets aside what is over kMaxEntries in file, under its lock, in one pass; safe on any thread (it touches no
  // object but its own). Returns the lines it would have logged, for the caller's log.
  static std::vector<engine::LogLine> TrimFile(const std::filesystem::path& file);
  // True when more than kMaxEntries are in memory waiting for TrimFile().
  bool OverCap() const { return entries_.size() > kMaxEntries; }
  // After TrimFile() on another thread: what it set aside leaves memory too.
  void TrimDone();
  // "outboxFile" when set; else outbox.json in the data folder when one was given ("dataDir" differing from the
  // default); else $XDG_STATE_HOME/brevantix/outbox.json (~/.local/state/brevantix/outbox.json).
  static std::filesystem::path DefaultFile(const Settings* settings);

  // Keeps a request body for sending and returns its fresh client id.
  std::string Add(const std::string& path, nlohmann::ordered_json body);
  // Forgets a delivered record; false when it is not there.
  bool Remove(const std::string& clientId);
  // One more failed send; `answered` when the backend replied (but not with success), not when it was unreachable.
  void CountFailure(const std::string& clientId, bool answered = false);
  // Moves a record to the dead-letter file with the reason; false when it is not there or could not be written
  // there (it then stays in the outbox).
  bool SetAside(const std::string& clientId, const std::string& reason);
  // The same for many records with one write of each file; returns how many were set aside.
  size_t SetAsideMany(const std::vector<std::string>& clientIds, const std::string& reason);
  // Moves every set-aside record back into the outbox (as far as kMaxEntries allows), with its counts reset;
  // returns how many. `problem` gets why nothing could be moved, if so.
  size_t ResendSetAside(std::string* problem = nullptr);
  // How many records wait in the dead-letter file.
  size_t DeadLetterCount() const;

  // What became of a record this process knew: still waiting, sent or set aside here, or gone through another
  // process sharing the file (its dead-letter file tells which).
  enum class Fate { Waiting, Delivered, SetAside, DeliveredElsewhere, SetAsideElsewhere };
  Fate FateOf(const std::string& clientId) const;
  const Entry* Find(const std::string& clientId) const;
  const std::vector<Entry>& Entries() const { return entries_; }
  size_t Size() const { return entries_.size(); }
  const std::filesystem::path& File() const { return file_; }
  std::filesystem::path DeadLetterFile() const;
  // False when the last write failed; the records are then kept in memory only until Retry() or the next change
  // gets them written.
  bool Saved() const { return saved_; }
  // Writes again after a failed write; true when everything is on disk now.
  bool Retry();
  // Reloads what another process changed in the file (its new records joined, the ones it sent dropped).
  void Reload();
  // For tests: called with the temporary file complete, before it replaces the outbox.
  void SetBeforeRenameHook(std::function<void()> hook) { beforeRename_ = std::move(hook); }
  void SetFaultHook(FaultHook hook) { fault_ = std::move(hook); }

  static std::string NewClientId();

  // Identity of the file as last read or written (inode, size, modification time).
  struct Stamp {
    bool valid = false;
    uint64_t inode = 0;
    int64_t size = 0, mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  void Load();
  void Save(bool synced = true);
  // Under the lock: merge the file's records into memory.
  void MergeFromDisk();
  bool ReadFile(std::vector<Entry>& out, bool setAsideWhenBad);
  bool WriteLocked(bool synced = true);
  // Under the lock: the dead-letter file's records (an unreadable one is moved aside first).
  nlohmann::ordered_json ReadDeadLocked();
  // Keeps records of the last read that could not be understood in a corrupt file; false when it could not.
  bool KeepUnreadable();
  // Sets aside beyond kMaxEntries the oldest, in one pass; returns how many could not be set aside.
  size_t TrimToCap();

  engine::Log& log_;
  std::filesystem::path file_;
  std::vector<Entry> entries_;
  // Ids seen in the file at the last read or write: one that disappears from it was sent by another process.
  std::set<std::string> onDisk_;
  // Ids this process sent or set aside: never brought back by a merge.
  std::set<std::string> gone_;
  std::set<std::string> delivered_, setAside_;
  Stamp stamp_;
  // Raw records of the file that could not be read, to be kept aside before the file is written again.
  std::vector<nlohmann::ordered_json> unreadable_;
  bool saved_ = true;
  bool deferTrim_ = false;
  std::function<void()> beforeRename_;
  FaultHook fault_;
};
