#pragma once
// The texts the cadence screens and the save panel show: the time text (hours, minutes and seconds, each cut
// toward zero and at least two digits) and a distance in kilometres with three decimals.
#include <cstdint>
#include <string>

namespace cadence {

// 3600 -> "01:00:00", 59.7 -> "00:00:59", 360000 -> "100:00:00"; negative or not a number -> "00:00:00".
std::string TimeSwitch(float totalSeconds);
// count x metresPerCount / 1000 in single precision, three decimals; a negative count shows as 0.
std::string Kilometres(int64_t count, float metresPerCount);
// Metres as the record carries them: count x metresPerCount in single precision, cut toward zero (0 for none).
int32_t WholeMetres(int64_t count, float metresPerCount);

}  // namespace cadence
