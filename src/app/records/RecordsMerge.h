#pragma once
// The records screen's list from both sources: the backend's records and this computer's plays. A play in both
// counts once: it is the backend record with the play's client id, or, from a backend that does not return client
// ids, the one with the same members created within kSameRecordMs of the play's end (when it went in the outbox).
#include <cstdint>
#include <vector>

#include "app/history/PlayLog.h"
#include "wire/CloudRecords.h"

namespace records {

inline constexpr int64_t kSameRecordMs = 10'000;

// A local play as a record of the screen: its summary members, created when it ended.
CloudSportData AsRecord(const history::Play& play);

struct MergedRecords {
  std::vector<CloudSportData> records;  // the backend's, then the local plays it does not have
  size_t localOnly = 0;
};
MergedRecords MergeWithLocal(std::vector<CloudSportData> backend, const std::vector<history::Play>& local,
                             int64_t toleranceMs = kSameRecordMs);

}  // namespace records
