#pragma once
// A play as a Training Center (TCX) activity: one lap over the play and a track point for each second, with
// heart rate, cadence and distance where the second measured them. Times are UTC.
#include <string>

#include "app/history/PlayLog.h"

namespace history {

// "Biking", "Running" or "Other".
const char* TcxSportOf(DeviceKind kind);
std::string EncodeTcx(const Play& play);

}  // namespace history
