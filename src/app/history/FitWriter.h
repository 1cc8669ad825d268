#pragma once
// A play as a FIT activity file, encoded here on the published FIT protocol: file header with its CRC, then
// file_id, device_info, the timer start event, a record for each second, a lap for each run, the timer stop
// event, a session and the activity, then the file CRC. Times are UTC; the activity's local time carries the
// play's offset.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/history/PlayLog.h"

namespace history {

// Seconds from 1970-01-01 to the FIT epoch, 1989-12-31 00:00:00 UTC.
inline constexpr int64_t kFitEpochUnix = 631065600;

// FIT's CRC-16 of bytes, continuing from crc.
uint16_t FitCrc(std::string_view bytes, uint16_t crc = 0);

// FIT sport and sub-sport numbers for a kind of play.
struct FitSport {
  uint8_t sport = 0;
  uint8_t subSport = 0;
};
FitSport FitSportOf(DeviceKind kind);

// The file's bytes.
std::string EncodeFit(const Play& play);

}  // namespace history
