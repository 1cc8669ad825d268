#include "app/history/MemoryPlayHistory.h"

#include <algorithm>

namespace history {

void MemoryPlayHistory::Add(Play play) {
  std::string id = play.clientId;
  plays_[id] = std::move(play);
}

std::vector<Play> MemoryPlayHistory::Between(int64_t fromMs, int64_t toMs) {
  std::vector<Play> out;
  for (const auto& [id, p] : plays_)
    if (p.startMs >= fromMs && p.startMs <= toMs) out.push_back(p);
  std::stable_sort(out.begin(), out.end(), [](const Play& a, const Play& b) { return a.startMs < b.startMs; });
  return out;
}

std::vector<Play> MemoryPlayHistory::SummariesBetween(int64_t fromMs, int64_t toMs) {
  auto out = Between(fromMs, toMs);
  for (auto& p : out) p.series.clear();
  return out;
}

std::optional<Play> MemoryPlayHistory::Find(const std::string& clientId) {
  auto it = plays_.find(clientId);
  if (it == plays_.end()) return std::nullopt;
  return it->second;
}

}  // namespace history
