#include "app/history/PlayLog.h"

#include <algorithm>
#include <limits>

namespace history {

DeviceKind KindOfSport(std::string_view sportType) {
  if (sportType == "Keyboard_Ride") return DeviceKind::Ride;
  if (sportType == "Keyboard_Run") return DeviceKind::Run;
  if (sportType == "Stepper") return DeviceKind::Stepper;
  if (sportType == "HandGrip") return DeviceKind::HandGrip;
  return DeviceKind::Game;
}

std::vector<Lap> Play::LapsOrWhole() const {
  if (!laps.empty()) return laps;
  return {Lap{0, Seconds()}};
}

int32_t Play::Seconds() const {
  // In 64 bits: a stored series read back may end at any second.
  const int64_t span = series.empty() ? 0 : int64_t{series.back().second} + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(sportTime, span), 0, kMaxSeconds));
}

SeriesStats StatsOf(const std::vector<Sample>& series, int32_t from, int32_t to) {
  SeriesStats s;
  int64_t hrSum = 0, hrN = 0, cadSum = 0, cadN = 0;
  for (const auto& x : series) {
    if (x.second < from || x.second >= to) continue;
    if (x.heartRate > 0) {
      hrSum += x.heartRate, ++hrN;
      s.maxHeartRate = std::max(s.maxHeartRate, x.heartRate);
    }
    if (x.cadence >= 0) {
      cadSum += x.cadence, ++cadN;
      s.maxCadence = std::max(s.maxCadence, x.cadence);
    }
    if (x.distance >= 0) {
      if (s.distanceFrom < 0) s.distanceFrom = x.distance;
      s.distanceTo = x.distance;
    }
  }
  if (hrN) s.avgHeartRate = static_cast<int>((hrSum + hrN / 2) / hrN);
  if (cadN) s.avgCadence = static_cast<int>((cadSum + cadN / 2) / cadN);
  return s;
}

void Play::Summarise() {
  const SeriesStats st = StatsOf(series, 0, std::numeric_limits<int32_t>::max());
  avgHeartRate = st.avgHeartRate;
  maxHeartRate = st.maxHeartRate;
}

int Play::AverageHeartRate() const { return StatsOf(series, 0, std::numeric_limits<int32_t>::max()).avgHeartRate; }
int Play::MaxHeartRate() const { return StatsOf(series, 0, std::numeric_limits<int32_t>::max()).maxHeartRate; }
int Play::AverageCadence() const { return StatsOf(series, 0, std::numeric_limits<int32_t>::max()).avgCadence; }
int Play::MaxCadence() const { return StatsOf(series, 0, std::numeric_limits<int32_t>::max()).maxCadence; }
double Play::TotalDistance() const { return StatsOf(series, 0, std::numeric_limits<int32_t>::max()).distanceTo; }

}  // namespace history
