#pragma once
// A history kept in memory, for tests and for a run that was given no data folder.
#include <map>

#include "app/history/PlayHistory.h"

namespace history {

class MemoryPlayHistory final : public PlayHistory {
 public:
  void Add(Play play) override;
  std::vector<Play> Between(int64_t fromMs, int64_t toMs) override;
  std::vector<Play> SummariesBetween(int64_t fromMs, int64_t toMs) override;
  std::optional<Play> Find(const std::string& clientId) override;
  bool Flush() override { return true; }
  size_t Size() const { return plays_.size(); }

 private:
  std::map<std::string, Play> plays_;
};

}  // namespace history
