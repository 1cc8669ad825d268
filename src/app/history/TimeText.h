#pragma once
// Instants as the export files write them: ISO 8601 in UTC ("2027-01-02T10:00:05Z") or on a local clock with its
// offset ("2027-01-02T11:00:05+01:00"). Whole seconds, rounded down (also before 1970).
#include <cstdint>
#include <string>

namespace history {

std::string IsoUtc(int64_t unixMs);
std::string IsoWithOffset(int64_t unixMs, int32_t offsetSeconds);

}  // namespace history
