#pragma once
// The records screen's controls: period kind, value kind, earlier and later periods, totals and means, and a
// status line that always says why the chart is empty or stale. Each change of period sends one query; the
// reply is bucketed in local time with the period kind of the query that asked.
//
// The sport whose records are shown is slot 1's live device mode; after a restart, until the device reports,
// it is the mode stored under "gameMode" (named as the last connected device); with neither, the panel asks
// for a device and sends its query once slot 1 reports a mode.
#include <array>
#include <string>
#include <vector>

#include "app/history/PlayLog.h"
#include "app/records/ScoreDataGroup.h"
#include "app/records/RecordsText.h"
#include "app/records/ScoreGetCloudData.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Text;
class GameObject;
}  // namespace engine
class ScoreLadder;

class ScorePanel : public engine::Component {
 public:
  // Captions, set from the language texts of the same names.
  engine::Text* Time = nullptr;
  engine::Text* Sport = nullptr;
  engine::Text* Score = nullptr;
  engine::Text* week = nullptr;
  engine::Text* month = nullptr;
  engine::Text* year = nullptr;

  ScoreDataGroup scoreDataGroup;
  ScoreGetCloudData* getCloutData = nullptr;
  std::string timeRange = "week";
  std::string sportDataType = "sportTime";
  std::string sportType = "Stepper";
  int time_idx = 0;
  std::vector<ScoreData> sport_data;

  // Where the panel writes; found by name under the panel when left unset.
  engine::Text* statusText = nullptr;
  engine::Text* deviceText = nullptr;
  ScoreLadder* ladder = nullptr;

  void Awake() override;
  void Update() override;

  void OnSetDataType(const std::string& data);
  void OnSetTimeRange(const std::string& data);
  void OnTimeSlect(const std::string& data);
  void OnExit();
  // Opens the export panel over the screen with this computer's plays of the period shown.
  void OnExport();

  // Where the sport word came from.
  enum class SportSource { LiveDevice, StoredMode, None };
  SportSource Source() const { return source_; }
  const std::string& Status() const { return status_; }
  std::string PeriodText() const;
  std::string SumText(const char* which) const;
  std::string MeanText(const char* which) const;

 private:
  void _getCloudData();
  void _getCloudDataBack(const std::string& data, const ScoreQuery& query);
  // This computer's plays of the query's sport that ended in its period (none without a history).
  std::vector<history::Play> LocalPlays(const ScoreQuery& query);
  // Shows only this computer's plays with that status; false (nothing changed) when there are none.
  bool ShowLocal(const ScoreQuery& query, const std::string& status);
  void ShowRecords(const std::vector<CloudSportData>& inPeriod, const ScoreQuery& query, const std::string& status);
  void _setLayout(const std::string& data);
  void _resetLayout(engine::GameObject& layout);
  void _setButtonColor(engine::GameObject& child, const engine::Color& targetColor);
  void _showCountData(const ScoreData& Sum, const ScoreData& Mean, const std::string& range);
  void _showLedder();
  void ShowEmpty(const std::string& why);
  void ShowCounts(const records::CountTexts& texts);
  void SetStatus(const std::string& text);
  void ChooseSportType();
  void ShowDevice();
  engine::Text* Label(const std::string& path) const;

  SportSource source_ = SportSource::None;
  std::string status_;
  std::string shownRange_ = "week";
  OutTimestamp shownPeriod_;
  bool hasData_ = false;
};
