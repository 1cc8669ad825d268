#include "app/records/RecordsMerge.h"

#include <cstdlib>

namespace records {

CloudSportData AsRecord(const history::Play& p) {
  CloudSportData r;
  r._id = "local:" + p.clientId;
  r.userid = p.userid;
  r.sportType = p.sportType;
  r.gameType = p.gameType;
  r.gameData = p.gameData;
  r.sportData = p.sportData;
  r.sportTime = p.sportTime;
  r.createTime = p.EndMs();
  r.clientId = p.clientId;
  if (p.avgHeartRate > 0) r.avgHeartRate = p.avgHeartRate, r.maxHeartRate = p.maxHeartRate;
  return r;
}

namespace {
bool SameMembers(const CloudSportData& b, const history::Play& p, int64_t toleranceMs) {
  return b.sportType == p.sportType && b.gameType == p.gameType && b.gameData == p.gameData &&
         b.sportData == p.sportData && b.sportTime == p.sportTime && std::llabs(b.createTime - p.EndMs()) <= toleranceMs;
}
}  // namespace

MergedRecords MergeWithLocal(std::vector<CloudSportData> backend, const std::vector<history::Play>& local,
                             int64_t toleranceMs) {
  MergedRecords out;
  std::vector<bool> taken(backend.size(), false);
  std::vector<const history::Play*> unmatched;
  // Client ids first, so a play matched by its id never takes the record of another play with the same members.
  for (const auto& p : local) {
    bool found = false;
    for (size_t i = 0; i < backend.size() && !found; ++i)
      if (!taken[i] && backend[i].clientId && *backend[i].clientId == p.clientId) taken[i] = found = true;
    if (!found) unmatched.push_back(&p);
  }
  for (const history::Play* p : unmatched) {
    bool found = false;
    for (size_t i = 0; i < backend.size() && !found; ++i)
      if (!taken[i] && !backend[i].clientId && SameMembers(backend[i], *p, toleranceMs)) taken[i] = found = true;
    if (!found) {
      backend.push_back(AsRecord(*p));
      taken.push_back(true);
      ++out.localOnly;
    }
  }
  out.records = std::move(backend);
  return out;
}

}  // namespace records
