#pragma once
// Keeps each second of the play in progress, fed by the screen being played, and at the moment the play is put in
// the outbox writes it to the scene's PlayHistory (when it has one) under the upload's client id: the record's
// members, the real instant it began, each run as a lap and the seconds. Lives on a top-level object
// "PlayRecorder", so the runs of a game restarted from its end panel add up to the one play the upload sums.
#include <cstdint>
#include <string>
#include <vector>

#include "app/history/PlayLog.h"
#include "engine/Component.h"
#include "wire/CloudRecords.h"

namespace engine {
class Scene;
}

class PlayRecorder : public engine::Component {
 public:
  // What a screen measures at a moment of its run.
  struct Reading {
    int32_t moves = 0;  // counted in this run
    int32_t score = 0;  // of this run
    int heartRate = 0;  // 0 while no heart-rate sensor reports one
    double distance = history::kNone;  // metres in this run
    // Cadence per minute from the moves of the last kCadenceWindow seconds (a count per revolution or step).
    bool cadenceFromMoves = false;
  };
  static constexpr int kCadenceWindow = 10;
  // Sampling stops beyond this, so a play left running cannot grow without bound.
  static constexpr size_t kMaxSeconds = 24 * 3600;

  static PlayRecorder& Ensure(engine::Scene& scene);

  // A run begins: the seconds fed from now on form a new lap; newPlay drops what earlier runs left that was
  // never put in the outbox (a play left without an upload).
  void BeginRun(bool newPlay);
  // Seconds of play that passed this frame (0 while the play's clock stands) and what the run measures now.
  void Feed(double seconds, const Reading& reading);
  // The play as `record` sums it, with the seconds and runs fed since the last one; the recorder then starts
  // over. The play has no client id yet.
  history::Play Take(const CloudSportData& record, bool closedEarly = false);
  // Writes a play to the scene's history, when it has one.
  void Store(const history::Play& play);
  // Take and Store under clientId; returns the play kept.
  history::Play Keep(const CloudSportData& record, const std::string& clientId, bool closedEarly = false);
  // Whether anything was fed since the last Keep.
  bool Playing() const { return !series_.empty() || carry_ > 0; }
  const std::vector<history::Sample>& Series() const { return series_; }

 private:
  void CloseLap();
  void Reset();
  int64_t NowMs();
  int32_t OffsetAt(int64_t ms);

  std::vector<history::Sample> series_;
  std::vector<history::Lap> laps_;
  int32_t lapStart_ = 0;
  bool inRun_ = false;
  double carry_ = 0;
  int64_t startMs_ = 0;
  bool started_ = false;
  // Totals of the runs before this one, so moves, score and distance only grow across laps.
  int32_t baseMoves_ = 0, baseScore_ = 0;
  double baseDistance_ = 0;
  Reading last_;
};
