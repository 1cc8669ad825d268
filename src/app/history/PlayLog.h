#pragma once
// One finished play as this computer keeps it: the upload's summary members, the real instant it started, its
// runs (laps) and a sample for each second of what it measured. Plain data shared by the history store, the
// records screen and the FIT, TCX and CSV writers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace history {

// What kind of exercise a play was, for the formats' sport words.
enum class DeviceKind { Ride, Run, Stepper, HandGrip, Game };
// From the record's device mode word: "Keyboard_Ride", "Keyboard_Run", "Stepper", "HandGrip"; anything else a game.
DeviceKind KindOfSport(std::string_view sportType);

// A value a second did not measure is kNone.
inline constexpr int kNone = -1;
// No play lasts longer than this (a week); longer times read from a damaged store are held here.
inline constexpr int32_t kMaxSeconds = 7 * 24 * 3600;

struct Sample {
  int32_t second = 0;      // since the play's start
  int32_t moves = 0;       // count so far
  int32_t score = 0;
  int32_t cadence = kNone;    // per minute
  int32_t heartRate = kNone;  // beats a minute
  double distance = kNone;    // metres so far
  bool operator==(const Sample&) const = default;
};

struct Lap {
  int32_t startSecond = 0;
  int32_t seconds = 0;
  bool operator==(const Lap&) const = default;
};

struct Play {
  std::string clientId;
  std::string userid;
  std::string sportType;
  std::string gameType;
  int32_t gameData = 0;   // score
  int32_t sportData = 0;  // moves
  int32_t sportTime = 0;  // seconds
  int64_t startMs = 0;    // real instant of its start, ms since 1970 UTC
  int32_t utcOffsetSeconds = 0;  // local clock's offset at the start, for local dates in the files
  bool closedEarly = false;      // kept when the window closed mid-way
  // Summary of the series' heart rate, kept beside it so lists need not read the seconds; kNone when unmeasured.
  int32_t avgHeartRate = kNone;
  int32_t maxHeartRate = kNone;
  std::vector<Lap> laps;
  std::vector<Sample> series;

  // The laps to write: the recorded ones, or one lap over the whole play when none was recorded.
  std::vector<Lap> LapsOrWhole() const;
  // Sets the heart-rate summary from the series.
  void Summarise();
  // Seconds the play lasted: its time, or the series' span when that is longer.
  int32_t Seconds() const;
  int64_t EndMs() const { return startMs + int64_t{Seconds()} * 1000; }
  // Over the seconds that measured one; kNone when none did.
  int AverageHeartRate() const;
  int MaxHeartRate() const;
  int AverageCadence() const;
  int MaxCadence() const;
  // Metres at the end; kNone when the play measured no distance.
  double TotalDistance() const;
  bool operator==(const Play&) const = default;
};

// Averages and maxima of the samples with second in [from, to).
struct SeriesStats {
  int avgHeartRate = kNone, maxHeartRate = kNone, avgCadence = kNone, maxCadence = kNone;
  double distanceFrom = kNone, distanceTo = kNone;
};
SeriesStats StatsOf(const std::vector<Sample>& series, int32_t from, int32_t to);

}  // namespace history
