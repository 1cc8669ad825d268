#pragma once
// Sends the records query for one period and hands its reply on together with the query that asked, so a
// reply is always read with the period kind it was asked for. Only the reply to the latest query is passed
// on: an older one arriving late is dropped.
#include <cstdint>
#include <functional>
#include <string>

#include "app/records/DateFun.h"
#include "engine/Component.h"

struct ScoreQuery {
  enum class Outcome { Sent, NotLoggedIn, NoSportType };
  uint64_t id = 0;
  std::string sportType;
  std::string timeRange;
  int time_idx = 0;
  OutTimestamp period;
  Outcome outcome = Outcome::Sent;
};

class ScoreGetCloudData : public engine::Component {
 public:
  using CallBack = std::function<void(const std::string& data, const ScoreQuery& query)>;

  CallBack onCallBack;
  std::string timeRange = "week";

  void setonCallBack(CallBack fun) { onCallBack = std::move(fun); }
  // Takes the period ("week", "month", anything else a year) time_idx periods from now and sends the query;
  // nothing is sent without a stored "_id" or a sport word (see LastQuery().outcome).
  OutTimestamp getCloudData(const std::string& sportType_t, const std::string& timeRange_t, int time_idx);
  const ScoreQuery& LastQuery() const { return last_; }
  // Replies dropped because a newer query had been sent.
  int StaleReplies() const { return stale_; }

 private:
  void _getCloudData(ScoreQuery& query);
  void onCloudCallBcak_s(const std::string& data, const ScoreQuery& query);
  ScoreQuery last_;
  uint64_t nextId_ = 0;
  int stale_ = 0;
};
