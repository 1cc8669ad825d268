#pragma once
// Writes a whole file so that a crash, a full disk or a second process leaves either the old file or the new
// one, never a mix: a temporary file with a name no other writer uses, the bytes, fsync, rename over the
// target, fsync of the folder. The standard library and POSIX only, so the app, the engine and the server can
// all save their state through it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// Synced: the new file survives a power cut once the write returns. Unsynced: only the crash-safety of the
// rename (for captures and other files that can be made again).
enum class Durability { Synced, Unsynced };

// The steps of a write, for tests that make one of them fail.
enum class Step { Open, Write, Sync, Rename };

struct WriteOptions {
  Durability durability = Durability::Synced;
  mode_t mode = 0600;
  bool createFolders = true;
  // Returns the errno to fail that step with, or 0 to go ahead.
  std::function<int(Step)> fault;
  // Called with the temporary file complete, before it replaces the target.
  std::function<void()> beforeRename;
};

// The marker between a target's file name and the unique part of its temporary files: "<name>.tmp-...".
inline constexpr std::string_view kTempMarker = ".tmp-";

// Replaces path with data; "" on success, else why it failed (the target is then unchanged and no temporary
// file is left behind).
std::string WriteAtomically(const std::filesystem::path& path, std::string_view data, const WriteOptions& options = {});

// Removes the temporary files that interrupted writes of path left beside it and returns their names. Only
// call it while no other writer of path can be between its write and its rename (under the file's lock, or
// at a start that owns the file).
std::vector<std::string> RemoveLeftovers(const std::filesystem::path& path);

// The whole file; false when it cannot be opened or read, or is larger than maxBytes (size then holds its
// size, so the caller can say why).
struct ReadResult {
  bool ok = false;
  bool tooLarge = false;
  std::uintmax_t size = 0;
  std::string text;
};
ReadResult ReadWhole(const std::filesystem::path& path, std::uintmax_t maxBytes);

// An exclusive advisory lock on "<path>.lock", held while the object lives. Taken by everyone who reads,
// merges and replaces path, so two processes never undo each other's change.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // False when the lock file could not be opened or locked (the caller goes on unlocked and may say so).
  bool Held() const { return fd_ >= 0; }
  static std::filesystem::path LockPath(const std::filesystem::path& path);

 private:
  int fd_ = -1;
};

// "<path>.corrupt-<unix seconds>", with -1, -2 ... when that name is taken.
std::filesystem::path AsideName(const std::filesystem::path& path);

}  // namespace fileio
