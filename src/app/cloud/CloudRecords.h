#pragma once
// JSON bodies of the cloud functions, their state words and paths: what the app's cloud client
// sends and reads, and what the reference backend answers. Header-only, nlohmann/json only.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace cloudjson {

inline void ReadText(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

// Floats, booleans and values outside Int's range count as missing: a score that does not fit
// is not silently wrapped.
template <class Int>
void ReadInt(const nlohmann::json& j, const char* key, Int& out) {
  static_assert(std::is_signed_v<Int>);
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    const auto v = it->get<std::int64_t>();
    if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
      out = static_cast<Int>(v);
  } else if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) out = static_cast<Int>(v);
  }
}

// Never throws: broken JSON, invalid UTF-8 and non-object texts give nullopt.
template <class Rec>
std::optional<Rec> ParseRecord(std::string_view text) {
  auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return Rec::FromJson(j);
}

// dump() throws on invalid UTF-8; a typed text must never make a request impossible to build.
inline std::string ToText(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace cloudjson

// Account request of the log-in and password-reset screens.
struct CloudUserData {
  std::string _id;
  std::string userName;
  std::string phoneNumber;
  std::string password;
  std::string email;
  std::string retrievalCode;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["_id"] = _id;
    j["userName"] = userName;
    j["phoneNumber"] = phoneNumber;
    j["password"] = password;
    j["email"] = email;
    j["retrievalCode"] = retrievalCode;
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudUserData FromJson(const nlohmann::json& j) {
    CloudUserData r;
    if (!j.is_object()) return r;
    cloudjson::ReadText(j, "_id", r._id);
    cloudjson::ReadText(j, "userName", r.userName);
    cloudjson::ReadText(j, "phoneNumber", r.phoneNumber);
    cloudjson::ReadText(j, "password", r.password);
    cloudjson::ReadText(j, "email", r.email);
    cloudjson::ReadText(j, "retrievalCode", r.retrievalCode);
    return r;
  }
  static std::optional<CloudUserData> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudUserData>(text);
  }
};

// Account request of the registration screen and of account deletion.
struct CloudUserDataSignIn {
  std::string userName;
  std::string phoneNumber;
  std::string password;
  std::string email;
  std::string retrievalCode;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["userName"] = userName;
    j["phoneNumber"] = phoneNumber;
    j["password"] = password;
    j["email"] = email;
    j["retrievalCode"] = retrievalCode;
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudUserDataSignIn FromJson(const nlohmann::json& j) {
    CloudUserDataSignIn r;
    if (!j.is_object()) return r;
    cloudjson::ReadText(j, "userName", r.userName);
    cloudjson::ReadText(j, "phoneNumber", r.phoneNumber);
    cloudjson::ReadText(j, "password", r.password);
    cloudjson::ReadText(j, "email", r.email);
    cloudjson::ReadText(j, "retrievalCode", r.retrievalCode);
    return r;
  }
  static std::optional<CloudUserDataSignIn> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudUserDataSignIn>(text);
  }
};

// Reply of every account function.
struct CloudCallBackLogInData {
  std::string state;
  std::string _id;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["state"] = state;
    j["_id"] = _id;
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudCallBackLogInData FromJson(const nlohmann::json& j) {
    CloudCallBackLogInData r;
    if (!j.is_object()) return r;
    cloudjson::ReadText(j, "state", r.state);
    cloudjson::ReadText(j, "_id", r._id);
    return r;
  }
  static std::optional<CloudCallBackLogInData> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudCallBackLogInData>(text);
  }
};

// One exercise record: the body of an upload and an element of a records query reply.
struct CloudSportData {
  std::string _id;
  std::string userid;
  std::string sportType;
  std::string gameType;
  std::int32_t gameData = 0;
  std::int32_t sportData = 0;
  std::int32_t sportTime = 0;
  std::int64_t createTime = 0;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["_id"] = _id;
    j["userid"] = userid;
    j["sportType"] = sportType;
    j["gameType"] = gameType;
    j["gameData"] = gameData;
    j["sportData"] = sportData;
    j["sportTime"] = sportTime;
    j["createTime"] = createTime;
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudSportData FromJson(const nlohmann::json& j) {
    CloudSportData r;
    if (!j.is_object()) return r;
    cloudjson::ReadText(j, "_id", r._id);
    cloudjson::ReadText(j, "userid", r.userid);
    cloudjson::ReadText(j, "sportType", r.sportType);
    cloudjson::ReadText(j, "gameType", r.gameType);
    cloudjson::ReadInt(j, "gameData", r.gameData);
    cloudjson::ReadInt(j, "sportData", r.sportData);
    cloudjson::ReadInt(j, "sportTime", r.sportTime);
    cloudjson::ReadInt(j, "createTime", r.createTime);
    return r;
  }
  static std::optional<CloudSportData> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudSportData>(text);
  }
  bool operator==(const CloudSportData&) const = default;
};

// Body of a records query.
struct CloudGetData {
  std::string userid;
  std::string sportType;
  std::string timeRange;
  std::int64_t startTime = 0;
  std::int64_t endTime = 0;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["userid"] = userid;
    j["sportType"] = sportType;
    j["timeRange"] = timeRange;
    j["startTime"] = startTime;
    j["endTime"] = endTime;
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudGetData FromJson(const nlohmann::json& j) {
    CloudGetData r;
    if (!j.is_object()) return r;
    cloudjson::ReadText(j, "userid", r.userid);
    cloudjson::ReadText(j, "sportType", r.sportType);
    cloudjson::ReadText(j, "timeRange", r.timeRange);
    cloudjson::ReadInt(j, "startTime", r.startTime);
    cloudjson::ReadInt(j, "endTime", r.endTime);
    return r;
  }
  static std::optional<CloudGetData> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudGetData>(text);
  }
};

// Reply of a records query. Elements of `data` that are not objects are skipped.
struct CloudSportDataBack {
  std::int32_t affectedDocs = 0;
  std::vector<CloudSportData> data;

  nlohmann::ordered_json ToJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["affectedDocs"] = affectedDocs;
    auto list = nlohmann::ordered_json::array();
    for (const auto& d : data) list.push_back(d.ToJson());
    j["data"] = std::move(list);
    return j;
  }
  std::string ToText() const { return cloudjson::ToText(ToJson()); }
  static CloudSportDataBack FromJson(const nlohmann::json& j) {
    CloudSportDataBack r;
    if (!j.is_object()) return r;
    cloudjson::ReadInt(j, "affectedDocs", r.affectedDocs);
    auto it = j.find("data");
    if (it != j.end() && it->is_array()) {
      for (const auto& e : *it)
        if (e.is_object()) r.data.push_back(CloudSportData::FromJson(e));
    }
    return r;
  }
  static std::optional<CloudSportDataBack> Parse(std::string_view text) {
    return cloudjson::ParseRecord<CloudSportDataBack>(text);
  }
};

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
