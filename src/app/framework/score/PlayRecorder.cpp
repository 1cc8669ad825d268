#include "app/framework/score/PlayRecorder.h"

#include <algorithm>

#include "app/history/PlayHistory.h"
#include "app/records/RecordsCalendar.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

PlayRecorder& PlayRecorder::Ensure(engine::Scene& scene) {
  if (auto* r = scene.FindObjectOfType<PlayRecorder>()) return *r;
  return scene.CreateObject("PlayRecorder").AddComponent<PlayRecorder>();
}

int64_t PlayRecorder::NowMs() { return RecordsCalendar::Of(scene()).Now().time_since_epoch().count(); }

int32_t PlayRecorder::OffsetAt(int64_t ms) {
  const auto& zone = RecordsCalendar::Of(scene()).Zone();
  const auto info = zone.get_info(date::sys_seconds{std::chrono::seconds{ms / 1000}});
  return static_cast<int32_t>(info.offset.count());
}

void PlayRecorder::CloseLap() {
  if (!inRun_) return;
  const int32_t end = static_cast<int32_t>(series_.size());
  if (end > lapStart_) laps_.push_back({lapStart_, end - lapStart_});
  baseMoves_ += last_.moves, baseScore_ += last_.score;
  if (last_.distance > 0) baseDistance_ += last_.distance;
  last_ = Reading{};
  inRun_ = false;
}

void PlayRecorder::Reset() {
  series_.clear(), laps_.clear();
  lapStart_ = 0, inRun_ = false, carry_ = 0, started_ = false, baseMoves_ = 0, baseScore_ = 0, baseDistance_ = 0;
  last_ = Reading{};
}

void PlayRecorder::BeginRun(bool newPlay) {
  if (newPlay) Reset();
  CloseLap();
  lapStart_ = static_cast<int32_t>(series_.size());
  inRun_ = true;
  carry_ = 0;
}

void PlayRecorder::Feed(double seconds, const Reading& r) {
  if (!inRun_) BeginRun(false);
  last_ = r;
  if (!(seconds > 0)) return;
  if (!started_) {
    started_ = true;
    startMs_ = NowMs();
  }
  carry_ += seconds;
  // Frame times summed in floating point fall a hair short of whole seconds.
  while (carry_ >= 1 - 1e-6 && series_.size() < kMaxSeconds) {
    carry_ = std::max(0.0, carry_ - 1);
    history::Sample s;
    s.second = static_cast<int32_t>(series_.size());
    s.moves = baseMoves_ + r.moves;
    s.score = baseScore_ + r.score;
    s.heartRate = r.heartRate > 0 ? r.heartRate : history::kNone;
    if (r.distance >= 0) s.distance = baseDistance_ + r.distance;
    if (r.cadenceFromMoves) {
      const size_t back = std::min<size_t>(kCadenceWindow, series_.size() - lapStart_);
      const int32_t before = back ? series_[series_.size() - back].moves : baseMoves_;
      const int32_t window = back ? static_cast<int32_t>(back) : 1;
      s.cadence = std::max(0, (s.moves - before) * 60 / window);
    }
    series_.push_back(s);
  }
  if (series_.size() >= kMaxSeconds) carry_ = 0;
}

history::Play PlayRecorder::Take(const CloudSportData& record, bool closedEarly) {
  CloseLap();
  history::Play p;
  p.userid = record.userid;
  p.sportType = record.sportType;
  p.gameType = record.gameType;
  p.gameData = record.gameData;
  p.sportData = record.sportData;
  p.sportTime = record.sportTime;
  p.closedEarly = closedEarly;
  p.series = std::move(series_);
  p.laps = std::move(laps_);
  // One lap says nothing a whole play does not.
  if (p.laps.size() == 1 && p.laps[0].startSecond == 0) p.laps.clear();
  const int64_t now = NowMs();
  p.startMs = started_ ? startMs_ : now - int64_t{std::max(record.sportTime, 0)} * 1000;
  p.utcOffsetSeconds = OffsetAt(p.startMs);
  p.Summarise();
  Reset();
  return p;
}

void PlayRecorder::Store(const history::Play& p) {
  if (auto* h = scene().services().Get<history::PlayHistory>()) h->Add(p);
  else log().Debug("play history: none in this scene; play " + p.clientId + " not kept on this computer");
}

history::Play PlayRecorder::Keep(const CloudSportData& record, const std::string& clientId, bool closedEarly) {
  history::Play p = Take(record, closedEarly);
  p.clientId = clientId;
  Store(p);
  return p;
}
