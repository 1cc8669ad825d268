#pragma once
// This computer's history of plays: every finished play with its seconds, kept on disk. The app sees only this
// interface; the SQLite store lives in the platform layer, MemoryPlayHistory beside this file stands in for it
// in tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/history/PlayLog.h"

namespace history {

class PlayHistory {
 public:
  virtual ~PlayHistory() = default;
  // Keeps a play, replacing one with the same client id. Returns at once: the write happens off the caller's
  // thread, so a frame never waits for the disk.
  virtual void Add(Play play) = 0;
  // Plays that started in [fromMs, toMs], oldest first, with their series.
  virtual std::vector<Play> Between(int64_t fromMs, int64_t toMs) = 0;
  // The same without their series (empty), for lists and totals.
  virtual std::vector<Play> SummariesBetween(int64_t fromMs, int64_t toMs) = 0;
  virtual std::optional<Play> Find(const std::string& clientId) = 0;
  // Waits until every play added so far is written; false when one could not be.
  virtual bool Flush() = 0;
};

}  // namespace history
