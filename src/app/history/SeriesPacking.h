#pragma once
// A play's seconds and laps as compact bytes for storage: little endian, fixed size per element, so a 2-hour
// play is one small blob instead of thousands of rows.
#include <string>
#include <string_view>
#include <vector>

#include "app/history/PlayLog.h"

namespace history {

inline constexpr size_t kPackedSampleBytes = 24;
inline constexpr size_t kPackedLapBytes = 8;

std::string PackSeries(const std::vector<Sample>& series);
// False (and out left empty) when the bytes are not a whole number of samples.
bool UnpackSeries(std::string_view bytes, std::vector<Sample>& out);
std::string PackLaps(const std::vector<Lap>& laps);
bool UnpackLaps(std::string_view bytes, std::vector<Lap>& out);

}  // namespace history
