#pragma once
// JSON bodies of the cloud functions, their state words and paths: what the app's cloud client
// sends and reads, and what the reference backend answers. Each record's members are listed once,
// in wire order, in its Fields table (see Record.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/Record.h"

// Account request of the log-in and password-reset screens.
struct CloudUserData {
  std::string _id;
  std::string userName;
  std::string phoneNumber;
  std::string password;
  std::string email;
  std::string retrievalCode;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("_id", r._id);
    f("userName", r.userName);
    f("phoneNumber", r.phoneNumber);
    f("password", r.password);
    f("email", r.email);
    f("retrievalCode", r.retrievalCode);
  }
  BX_WIRE_RECORD(CloudUserData)
};

// Account request of the registration screen and of account deletion.
struct CloudUserDataSignIn {
  std::string userName;
  std::string phoneNumber;
  std::string password;
  std::string email;
  std::string retrievalCode;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("userName", r.userName);
    f("phoneNumber", r.phoneNumber);
    f("password", r.password);
    f("email", r.email);
    f("retrievalCode", r.retrievalCode);
  }
  BX_WIRE_RECORD(CloudUserDataSignIn)
};

// Reply of every account function.
struct CloudCallBackLogInData {
  std::string state;
  std::string _id;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("state", r.state);
    f("_id", r._id);
  }
  BX_WIRE_RECORD(CloudCallBackLogInData)
};

namespace wire {

// One exercise record: the body of an upload and an element of a records query reply. With
// std::string_view texts it is a stored row as the backend writes it out (reading needs owned texts).
template <class Text>
struct SportRecord {
  Text _id;
  Text userid;
  Text sportType;
  Text gameType;
  std::int32_t gameData = 0;
  std::int32_t sportData = 0;
  std::int32_t sportTime = 0;
  std::int64_t createTime = 0;
  // Extra members beside the eight, each written only when set: the client id a records query returns with
  // each record, and the play's heart rate where a sensor measured it. A backend that does not know them
  // ignores them; one that does not send them leaves them unset.
  std::optional<Text> clientId = std::nullopt;
  std::optional<std::int32_t> avgHeartRate = std::nullopt;
  std::optional<std::int32_t> maxHeartRate = std::nullopt;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("_id", r._id);
    f("userid", r.userid);
    f("sportType", r.sportType);
    f("gameType", r.gameType);
    f("gameData", r.gameData);
    f("sportData", r.sportData);
    f("sportTime", r.sportTime);
    f("createTime", r.createTime);
    f("clientId", r.clientId);
    f("avgHeartRate", r.avgHeartRate);
    f("maxHeartRate", r.maxHeartRate);
  }
  BX_WIRE_RECORD(SportRecord)
  bool operator==(const SportRecord&) const = default;
};

// Reply of a records query: a list of records, or (RawList) their JSON written straight from the rows.
template <class List>
struct SportRecordList {
  std::int32_t affectedDocs = 0;
  List data;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("affectedDocs", r.affectedDocs);
    f("data", r.data);
  }
  BX_WIRE_RECORD(SportRecordList)
};

}  // namespace wire

using CloudSportData = wire::SportRecord<std::string>;

// Body of a records query.
struct CloudGetData {
  std::string userid;
  std::string sportType;
  std::string timeRange;
  std::int64_t startTime = 0;
  std::int64_t endTime = 0;

  template <class R, class F>
  static void Fields(R& r, F&& f) {
    f("userid", r.userid);
    f("sportType", r.sportType);
    f("timeRange", r.timeRange);
    f("startTime", r.startTime);
    f("endTime", r.endTime);
  }
  BX_WIRE_RECORD(CloudGetData)
};

// Reply of a records query. Elements of `data` that are not objects are skipped.
using CloudSportDataBack = wire::SportRecordList<std::vector<CloudSportData>>;

// State words of the account functions' replies; compared by exact, case-sensitive equality.
struct E_LogInState {
  static constexpr const char* signin_fail = "signin_fail";
  static constexpr const char* signin_success = "signin_success";
  static constexpr const char* login_fail = "login_fail";
  static constexpr const char* login_success = "login_success";
  static constexpr const char* no_user = "no_user";
  static constexpr const char* send_fail = "send_fail";
  static constexpr const char* send_success = "send_success";
  static constexpr const char* reset_fail = "reset_fail";
  static constexpr const char* reset_success = "reset_success";
  static constexpr const char* signout_no_user = "signout_no_user";
  static constexpr const char* signout_success = "signout_success";
  static constexpr const char* signout_password_error = "signout_password_error";
};

// `state` words of the exercise record functions' replies. The app only logs these replies; an
// upload outbox can tell a stored or duplicate upload ("add_success") from one the backend will
// never accept ("add_fail"), which is not worth retrying.
struct E_CloudDataState {
  static constexpr const char* add_success = "add_success";
  static constexpr const char* add_fail = "add_fail";
  static constexpr const char* get_fail = "get_fail";
};

// Paths of the cloud functions (cloud-function origin) and of the update manifest (static-file
// origin); a full address is an origin followed by one of these.
struct CloudFunPath {
  static constexpr const char* gameLogIn = "/gameLogIn";
  static constexpr const char* gameSignIn = "/gameSignIn";
  static constexpr const char* gameSignOut = "/gameSignOut";
  static constexpr const char* gameSendRetrievalCode = "/gameSendRetrievalCode";
  static constexpr const char* gameRetrievalPassward = "/gameRetrievalPassward";
  static constexpr const char* gameAddSportData = "/gameAddSportData";
  static constexpr const char* gameGetSportData = "/gameGetSportData";
  static constexpr const char* gameUpdate = "/game/Brevantix_Android.json";
};
