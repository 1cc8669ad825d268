#include "app/records/ScorePanel.h"

#include <nlohmann/json.hpp>

#include "app/cloud/CloudFunRequest.h"
#include "wire/CloudRecords.h"
#include "app/device/BleDeviceControll.h"
#include "app/language/UI_Language.h"
#include "app/history/PlayHistory.h"
#include "app/records/RecordsExport.h"
#include "app/records/RecordsMerge.h"
#include "app/records/RecordsText.h"
#include "app/records/ScoreLadder.h"
#include "app/records/UI_Score.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Charts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {
// Every label is optional: Label returns null for a missing child or component, and this accepts
// it.
void SetText(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
// Slot 1's mode as the device last reported it; "" until it has.
std::string LiveMode() {
  auto& c = BleDeviceControll::GetInstance();
  if (!c.data_mode_1.d_GameMode.gameMode.empty()) return c.data_mode_1.d_GameMode.gameMode;
  return c.decice_1.dataMode.gameMode;
}
}  // namespace

engine::Text* ScorePanel::Label(const std::string& path) const {
  auto* o = gameObject().Find(path);
  return o ? o->GetComponent<engine::Text>() : nullptr;
}

void ScorePanel::Awake() {
  // A component assigned beforehand wins, then one found on the same object; only then is a new
  // one added.
  if (!getCloutData) getCloutData = gameObject().GetComponent<ScoreGetCloudData>();
  if (!getCloutData) getCloutData = &gameObject().AddComponent<ScoreGetCloudData>();
  if (!ladder)
    if (auto* parent = gameObject().Parent())
      if (auto* l = parent->Find("ScoreLadder")) ladder = l->GetComponent<ScoreLadder>();
  if (!statusText) statusText = Label("Status");
  if (!deviceText) deviceText = Label("Device");
  // The callback is kept by another component, so it holds the panel weakly and does nothing once
  // the panel is gone.
  engine::WeakRef<ScorePanel> self(this);
  getCloutData->setonCallBack([self](const std::string& data, const ScoreQuery& q) {
    if (auto* p = self.Get()) p->_getCloudDataBack(data, q);
  });
  time_idx = 0;
  // Has to run before OnSetTimeRange below, which sends the first query with this sport.
  ChooseSportType();
  SetText(Time, UI_Language::Time);
  SetText(Sport, UI_Language::Sport);
  SetText(Score, UI_Language::Score);
  SetText(week, UI_Language::week);
  SetText(month, UI_Language::month);
  SetText(year, UI_Language::year);
  // No data is held yet, so this only stores the value kind and tints its button.
  OnSetDataType(sportDataType);
  OnSetTimeRange(timeRange);
}

void ScorePanel::ChooseSportType() {
  const std::string live = LiveMode();
  const std::string stored = scene().prefs().GetString("gameMode", "");
  // The live mode outranks the stored one, and source_ records which was used, because Update and
  // the device line depend on it.
  if (!live.empty()) {
    sportType = live, source_ = SportSource::LiveDevice;
  } else if (!stored.empty()) {
    sportType = stored, source_ = SportSource::StoredMode;
  } else {
    sportType.clear(), source_ = SportSource::None;
  }
  log().Info("records: sport " + (sportType.empty() ? std::string("none") : sportType) +
             (source_ == SportSource::StoredMode ? " (stored gameMode)" : ""));
  ShowDevice();
}

void ScorePanel::ShowDevice() {
  if (sportType.empty()) SetText(deviceText, UI_Language::RecordsDevice + "-");
  else
    SetText(deviceText, UI_Language::RecordsDevice + records::ModeName(sportType) +
                            (source_ == SportSource::StoredMode ? UI_Language::RecordsLastDevice : ""));
}

void ScorePanel::Update() {
  // Whose records to show follows the device: the first mode slot 1 reports, or a different one, asks anew.
  const std::string live = LiveMode();
  // A stored mode is asked for again even when the device reports the same word, since its source
  // is not live yet. After that the condition stays false until the mode changes, so a change
  // sends one query and not one per frame. An empty live mode is ignored and keeps the current
  // sport.
  if (!live.empty() && (source_ != SportSource::LiveDevice || live != sportType)) {
    sportType = live;
    source_ = SportSource::LiveDevice;
    log().Info("records: slot 1 reports " + live);
    ShowDevice();
    _getCloudData();
  }
}

void ScorePanel::OnSetDataType(const std::string& data) {
  sportDataType = data;
  log().Info(data);
  _setLayout(data);
  // Redraws from sport_data without a new query, as each bucket holds all three values.
  _showLedder();
}

void ScorePanel::OnSetTimeRange(const std::string& data) {
  timeRange = data;
  log().Info(data);
  // The index counts weeks, months or years depending on the kind, so an old index would mean
  // another period; a new kind starts at the current one.
  time_idx = 0;
  _setLayout(data);
  _getCloudData();
}

void ScorePanel::OnTimeSlect(const std::string& data) {
  log().Info(data);
  // Any word but "next" steps one period back.
  if (data == "next") ++time_idx;
  else --time_idx;
  _getCloudData();
}

void ScorePanel::OnExit() {
  if (auto* parent = gameObject().Parent())
    if (auto* root = parent->GetComponent<UI_Score>()) {
      root->OnExit();
      return;
    }
  gameObject().Destroy();
}

std::string ScorePanel::PeriodText() const {
  const auto* t = Label("TimeSlect/TimeRange/Text");
  return t ? t->text : "";
}

void ScorePanel::_getCloudData() {
  const OutTimestamp period = getCloutData->getCloudData(sportType, timeRange, time_idx);
  SetText(Label("DataMeanCaption"), timeRange == E_TimeRange::week || timeRange == E_TimeRange::month
                                        ? UI_Language::RecordsMeanPerDay
                                        : UI_Language::RecordsMeanPerMonth);
  SetText(Label("TimeSlect/TimeRange/Text"),
          records::PeriodTitle(period, timeRange, RecordsCalendar::Of(scene()).Zone()));
  switch (getCloutData->LastQuery().outcome) {
    case ScoreQuery::Outcome::NotLoggedIn:
      // No log-in: this computer's own plays, said to be only those.
      if (!ShowLocal(getCloutData->LastQuery(), UI_Language::RecordsLocalOnly))
        ShowEmpty(UI_Language::RecordsNotLoggedIn);
      break;
    case ScoreQuery::Outcome::NoSportType:
      ShowEmpty(UI_Language::RecordsConnectDevice);
      break;
    case ScoreQuery::Outcome::Sent:
      SetStatus(UI_Language::RecordsLoading);
      break;
  }
}

void ScorePanel::ShowEmpty(const std::string& why) {
  sport_data.clear();
  // Cleared before SetStatus, which reads it to decide whether the chart's notice shows the reason
  // too.
  hasData_ = false;
  ShowCounts(records::EmptyCounts());
  if (ladder) ladder->Clear();
  SetStatus(why);
}

void ScorePanel::_getCloudDataBack(const std::string& data, const ScoreQuery& query) {
  const std::string kept = hasData_ ? " — " + UI_Language::RecordsKeptPrevious : "";
  if (CloudFunRequest::IsFailure(data)) {
    log().Info("onCloudCallBcak Error");
    // With nothing shown yet, this computer's plays are better than an empty chart.
    if (!hasData_ && ShowLocal(query, CloudFunRequest::FailureText(data) + " — " + UI_Language::RecordsLocalFallback))
      return;
    SetStatus(CloudFunRequest::FailureText(data) + kept);
    return;
  }
  auto reply = CloudFunRequest::ParseReply<CloudSportDataBack>(data, log());
  if (!reply) {
    SetStatus(UI_Language::RecordsBadReply);
    return;
  }
  // The backend answers a refused query with its failure word and an empty list: that is no news about the
  // records, so what is shown stays.
  const auto j = nlohmann::json::parse(data, nullptr, false);
  if (j.is_object() && j.contains("state") && j["state"] == E_CloudDataState::get_fail) {
    log().Warning("records: the backend refused the query");
    SetStatus(UI_Language::RecordsServerFailed + kept);
    return;
  }
  std::vector<CloudSportData> inPeriod;
  for (const auto& r : reply->data)
    if (r.createTime >= query.period.startTimestamp && r.createTime <= query.period.endTimestamp)
      inPeriod.push_back(r);
  if (inPeriod.size() != reply->data.size())
    log().Warning("records: " + std::to_string(reply->data.size() - inPeriod.size()) +
                  " records outside the period asked for were left out");
  // A backend that holds more records than one reply carries says so; the sums would fall short unnoticed.
  const auto truncated = j.is_object() ? j.find("truncated") : j.end();
  const bool cut = j.is_object() && truncated != j.end() && truncated->is_boolean() && truncated->get<bool>();
  if (cut) log().Warning("records: the backend left out the oldest records of this period");
  // Plays of this computer the backend does not have yet (still in the outbox, or set aside) count too.
  auto merged = records::MergeWithLocal(std::move(inPeriod), LocalPlays(query));
  ShowRecords(merged.records, query,
              cut               ? UI_Language::RecordsCut
              : merged.localOnly ? UI_Language::RecordsLocalAdded + std::to_string(merged.localOnly)
                                 : std::string());
}

void ScorePanel::OnExport() {
  engine::GameObject* screen = gameObject().Parent();
  if (!screen || screen->Find("RecordsExport")) return;
  engine::GameObject* o = scene().Instantiate("RecordsExport", screen);
  if (auto* e = o ? o->GetComponent<RecordsExport>() : nullptr) e->SetPlays(LocalPlays(getCloutData->LastQuery()));
}

std::vector<history::Play> ScorePanel::LocalPlays(const ScoreQuery& query) {
  std::vector<history::Play> out;
  auto* h = scene().services().Get<history::PlayHistory>();
  if (!h || query.sportType.empty()) return out;
  // Listed by start, shown by end: a play that began just before the period may have ended in it.
  constexpr int64_t kDayMs = 86'400'000;
  for (auto& p : h->SummariesBetween(query.period.startTimestamp - kDayMs, query.period.endTimestamp))
    if (p.sportType == query.sportType && p.EndMs() >= query.period.startTimestamp &&
        p.EndMs() <= query.period.endTimestamp)
      out.push_back(std::move(p));
  return out;
}

bool ScorePanel::ShowLocal(const ScoreQuery& query, const std::string& status) {
  const auto local = LocalPlays(query);
  if (local.empty()) return false;
  std::vector<CloudSportData> list;
  for (const auto& p : local) list.push_back(records::AsRecord(p));
  ShowRecords(list, query, status);
  return true;
}

void ScorePanel::ShowRecords(const std::vector<CloudSportData>& inPeriod, const ScoreQuery& query,
                             const std::string& status) {
  const auto& zone = RecordsCalendar::Of(scene()).Zone();
  sport_data = scoreDataGroup.DataGroup(inPeriod, query.timeRange, zone);
  shownRange_ = query.timeRange;
  shownPeriod_ = query.period;
  hasData_ = true;
  const auto [Sum, Mean] = scoreDataGroup.DataCount(sport_data);
  _showCountData(Sum, Mean, query.timeRange);
  std::string list;
  for (const auto& b : sport_data) list += (list.empty() ? "" : ",") + b.ToText();
  log().Info("ScoreData: [" + list + "]");
  _showLedder();
  SetStatus(inPeriod.empty() ? UI_Language::RecordsNoData : status);
}

void ScorePanel::_showCountData(const ScoreData& Sum, const ScoreData& Mean, const std::string& range) {
  ShowCounts(records::FormatCounts(Sum, Mean, range));
}

void ScorePanel::ShowCounts(const records::CountTexts& t) {
  SetText(Label("DataSum/sportTime"), t.sumTime);
  SetText(Label("DataSum/sportData"), t.sumSport);
  SetText(Label("DataSum/gameData"), t.sumScore);
  SetText(Label("DataMean/sportTime"), t.meanTime);
  SetText(Label("DataMean/sportData"), t.meanSport);
  SetText(Label("DataMean/gameData"), t.meanScore);
}

std::string ScorePanel::SumText(const char* which) const {
  const auto* t = Label(std::string("DataSum/") + which);
  return t ? t->text : "";
}

std::string ScorePanel::MeanText(const char* which) const {
  const auto* t = Label(std::string("DataMean/") + which);
  return t ? t->text : "";
}

void ScorePanel::_showLedder() {
  if (!ladder || !hasData_) return;
  // This resets the highlight, so today's bar has to be marked again after each redraw.
  ladder->showData(sport_data, sportDataType);
  // Today's bar stands out when the period shown contains today.
  const auto& cal = RecordsCalendar::Of(scene());
  const int64_t now = cal.Now().time_since_epoch().count();
  // The period on screen is tested, not the one last asked for, and the index comes from the same
  // range word as the bars.
  if (now >= shownPeriod_.startTimestamp && now <= shownPeriod_.endTimestamp)
    ladder->Highlight(ScoreDataGroup::BucketIndex(now, shownRange_, cal.Zone()));
}

void ScorePanel::SetStatus(const std::string& text) {
  status_ = text;
  SetText(statusText, text);
  // An empty or placeholder chart carries the same words, so it is never blank without a reason.
  if (ladder) SetText(ladder->Notice, !hasData_ || ladder->IsBlank() ? text : "");
}

void ScorePanel::_setLayout(const std::string& data) {
  const char* group = nullptr;
  if (data == E_TimeRange::week || data == E_TimeRange::month || data == E_TimeRange::year) group = "TimeRange";
  else if (data == E_SportDataType::gameData || data == E_SportDataType::sportData ||
           data == E_SportDataType::sportTime)
    group = "DataType";
  // A word from neither group changes no button.
  if (!group) return;
  auto* layout = gameObject().Find(group);
  if (!layout) return;
  // All buttons of the group go back to white first, so only the chosen one ends up tinted. The
  // chosen button is the child named like the word.
  _resetLayout(*layout);
  if (auto* chosen = layout->Find(data)) _setButtonColor(*chosen, engine::Color{0.5f, 1, 1, 1});
}

void ScorePanel::_resetLayout(engine::GameObject& layout) {
  for (auto* child : layout.transform().Children()) _setButtonColor(child->gameObject(), engine::Color{1, 1, 1, 1});
}

void ScorePanel::_setButtonColor(engine::GameObject& child, const engine::Color& targetColor) {
  // Children that are not buttons, such as captions, are passed over in silence; a button without
  // an image is logged.
  if (!child.GetComponent<engine::Button>()) return;
  auto* image = child.GetComponent<engine::Image>();
  if (!image) {
    log().Warning("No Image component found on Button: " + child.name);
    return;
  }
  image->color = targetColor;
  log().Debug("Changed color of Button: " + child.name + " RGBA(" + engine::FormatFixed(targetColor.r, 3) + ", " +
              engine::FormatFixed(targetColor.g, 3) + ", " + engine::FormatFixed(targetColor.b, 3) + ", " +
              engine::FormatFixed(targetColor.a, 3) + ")");
}
