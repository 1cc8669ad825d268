#include "app/records/ScoreGetCloudData.h"

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudFunUrl.h"
#include "wire/CloudRecords.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"

OutTimestamp ScoreGetCloudData::getCloudData(const std::string& sportType_t, const std::string& timeRange_t,
                                             int time_idx) {
  timeRange = timeRange_t;
  const DateFun date_fun(RecordsCalendar::Of(scene()), &log());
  ScoreQuery q;
  // Each call takes a new id, even one that ends up sending nothing, so replies still under way
  // for earlier calls no longer match.
  q.id = ++nextId_;
  q.sportType = sportType_t;
  q.timeRange = timeRange_t;
  q.time_idx = time_idx;
  if (timeRange_t == E_TimeRange::week) q.period = date_fun.getWeekInfo(time_idx);
  else if (timeRange_t == E_TimeRange::month) q.period = date_fun.getMonthInfo(time_idx);
  else q.period = date_fun.getYearInfo(time_idx);
  last_ = q;
  // last_ is passed, not q, so the outcome set by reference is what LastQuery() shows.
  _getCloudData(last_);
  return last_.period;
}

void ScoreGetCloudData::_getCloudData(ScoreQuery& q) {
  const std::string userid = scene().prefs().GetString("_id", "");
  if (userid.empty()) {
    q.outcome = ScoreQuery::Outcome::NotLoggedIn;
    return;
  }
  if (q.sportType.empty()) {
    q.outcome = ScoreQuery::Outcome::NoSportType;
    return;
  }
  CloudGetData body;
  body.userid = userid;
  body.sportType = q.sportType;
  body.timeRange = q.timeRange;
  body.startTime = q.period.startTimestamp;
  body.endTime = q.period.endTimestamp;
  const std::string json = body.ToText();
  log().Info(json);
  // Set before the lambda copies q, so the query handed back with the reply carries this outcome.
  q.outcome = ScoreQuery::Outcome::Sent;
  // The reply may come after this component is destroyed; the weak reference then yields null and
  // the reply is ignored.
  engine::WeakRef<ScoreGetCloudData> self(this);
  StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameGetSportData(scene()), json,
                                                  [self, q](const std::string& data) {
                                                    if (auto* s = self.Get()) s->onCloudCallBcak_s(data, q);
                                                  }));
}

void ScoreGetCloudData::onCloudCallBcak_s(const std::string& data, const ScoreQuery& query) {
  if (query.id != last_.id) {
    ++stale_;
    log().Info("records: reply to an earlier query (" + query.timeRange + " " + std::to_string(query.time_idx) +
               ") dropped");
    return;
  }
  if (onCallBack) onCallBack(data, query);
}
