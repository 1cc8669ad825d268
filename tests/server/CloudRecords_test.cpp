#include "wire/CloudRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CloudRecords, EveryRecordWritesAllMembersInWireOrder) {
  CloudUserData user{"", "alice", "", "pw", "a@b.c", "AB12"};
  EXPECT_EQ(user.ToJson().dump(),
            R"({"_id":"","userName":"alice","phoneNumber":"","password":"pw","email":"a@b.c","retrievalCode":"AB12"})");
  CloudUserDataSignIn signIn{"bob", "", "pw", "", ""};
  EXPECT_EQ(signIn.ToJson().dump(), R"({"userName":"bob","phoneNumber":"","password":"pw","email":"","retrievalCode":""})");
  CloudCallBackLogInData back{"login_success", "abc"};
  EXPECT_EQ(back.ToJson().dump(), R"({"state":"login_success","_id":"abc"})");
  CloudSportData sport{"", "u1", "Stepper", "PlaneWar", 12, -3, 60, 0};
  EXPECT_EQ(sport.ToJson().dump(),
            R"({"_id":"","userid":"u1","sportType":"Stepper","gameType":"PlaneWar","gameData":12,"sportData":-3,"sportTime":60,"createTime":0})");
  CloudGetData get{"u1", "HandGrip", "week", 1709510400000, 1710115199000};
  EXPECT_EQ(get.ToJson().dump(),
            R"({"userid":"u1","sportType":"HandGrip","timeRange":"week","startTime":1709510400000,"endTime":1710115199000})");
  CloudSportDataBack list{1, {sport}};
  EXPECT_EQ(list.ToJson().dump(), R"({"affectedDocs":1,"data":[)" + sport.ToJson().dump() + "]}");
  EXPECT_EQ(CloudSportDataBack{}.ToJson().dump(), R"({"affectedDocs":0,"data":[]})");
}

TEST(CloudRecords, DefaultRecordsSendEmptyTextsAndZeros) {
  EXPECT_EQ(CloudUserData{}.ToText(),
            R"({"_id":"","userName":"","phoneNumber":"","password":"","email":"","retrievalCode":""})");
  EXPECT_EQ(CloudSportData{}.ToText(),
            R"({"_id":"","userid":"","sportType":"","gameType":"","gameData":0,"sportData":0,"sportTime":0,"createTime":0})");
}

TEST(CloudRecords, RoundTripKeepsEveryField) {
  CloudSportData d{"id9", "u", "Ride", "Cadence", std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), 7, std::numeric_limits<std::int64_t>::max()};
  const auto parsed = CloudSportData::Parse(d.ToText());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, d);
  CloudUserData u{"i", "n", "p", "w", "e", "c"};
  const auto pu = CloudUserData::Parse(u.ToText());
  ASSERT_TRUE(pu);
  EXPECT_EQ(pu->ToText(), u.ToText());
}

TEST(CloudRecords, MissingAndWrongTypedMembersKeepDefaults) {
  const auto d = CloudSportData::Parse(
      R"({"_id":5,"userid":null,"sportType":["x"],"gameType":"Jump","gameData":"12","sportData":1.5,"sportTime":true,"extra":1})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->_id, "");
  EXPECT_EQ(d->userid, "");
  EXPECT_EQ(d->sportType, "");
  EXPECT_EQ(d->gameType, "Jump");
  EXPECT_EQ(d->gameData, 0);
  EXPECT_EQ(d->sportData, 0);
  EXPECT_EQ(d->sportTime, 0);
  EXPECT_EQ(d->createTime, 0);

  const auto back = CloudCallBackLogInData::Parse(R"({"state":1})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->state, "");
  EXPECT_EQ(back->_id, "");
  EXPECT_EQ(CloudCallBackLogInData::Parse("{}")->state, "");
}

TEST(CloudRecords, IntegersOutsideTheirTypeCountAsMissing) {
  struct Case {
    const char* json;
    std::int32_t gameData;
    std::int64_t createTime;
  };
  const Case cases[] = {
      {R"({"gameData":2147483647,"createTime":9223372036854775807})", 2147483647, std::numeric_limits<std::int64_t>::max()},
      {R"({"gameData":-2147483648,"createTime":-9223372036854775808})", std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int64_t>::min()},
      {R"({"gameData":2147483648,"createTime":9223372036854775808})", 0, 0},
      {R"({"gameData":-2147483649,"createTime":18446744073709551615})", 0, 0},
      {R"({"gameData":1e3,"createTime":1e30})", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto d = CloudSportData::Parse(c.json);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->gameData, c.gameData);
    EXPECT_EQ(d->createTime, c.createTime);
  }
  EXPECT_EQ(CloudSportDataBack::Parse(R"({"affectedDocs":4294967296})")->affectedDocs, 0);
}

TEST(CloudRecords, TextsThatAreNotJsonObjectsGiveNothing) {
  for (const char* text : {"", "Error", "null", "[]", "[{}]", "42", "\"str\"", "{", "{\"state\":\"login_success\"",
                           "{\"a\":1}}", "\xff\xfe", "{\"state\":\"\xc3\"}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(CloudCallBackLogInData::Parse(text));
    EXPECT_FALSE(CloudSportDataBack::Parse(text));
    EXPECT_FALSE(CloudUserData::Parse(text));
  }
  EXPECT_EQ(CloudGetData::FromJson(nlohmann::json::array({1, 2})).ToText(), CloudGetData{}.ToText());
  EXPECT_EQ(CloudSportData::FromJson(nlohmann::json("text")).ToText(), CloudSportData{}.ToText());
}

TEST(CloudRecords, QueryReplyReadsItsListAndSkipsNonObjects) {
  const auto back = CloudSportDataBack::Parse(
      R"({"affectedDocs":3,"data":[{"_id":"a","gameData":4,"createTime":1700000000000},7,"x",{"_id":"b"}]})");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->affectedDocs, 3);
  ASSERT_EQ(back->data.size(), 2u);
  EXPECT_EQ(back->data[0]._id, "a");
  EXPECT_EQ(back->data[0].gameData, 4);
  EXPECT_EQ(back->data[0].createTime, 1700000000000);
  EXPECT_EQ(back->data[1]._id, "b");
  EXPECT_TRUE(CloudSportDataBack::Parse(R"({"data":{"_id":"a"}})")->data.empty());
}

TEST(CloudRecords, InvalidUtf8InATextStillSerialises) {
  CloudUserData u;
  u.userName = "ab\xff";
  EXPECT_NO_THROW((void)u.ToText());
  EXPECT_TRUE(CloudUserData::Parse(u.ToText()));
}

TEST(CloudRecords, StateWordsEqualTheirNames) {
  const std::vector<std::pair<std::string, std::string>> words = {
      {E_LogInState::signin_fail, "signin_fail"},
      {E_LogInState::signin_success, "signin_success"},
      {E_LogInState::login_fail, "login_fail"},
      {E_LogInState::login_success, "login_success"},
      {E_LogInState::no_user, "no_user"},
      {E_LogInState::send_fail, "send_fail"},
      {E_LogInState::send_success, "send_success"},
      {E_LogInState::reset_fail, "reset_fail"},
      {E_LogInState::reset_success, "reset_success"},
      {E_LogInState::signout_no_user, "signout_no_user"},
      {E_LogInState::signout_success, "signout_success"},
      {E_LogInState::signout_password_error, "signout_password_error"},
  };
  for (const auto& [word, name] : words) EXPECT_EQ(word, name);
}

TEST(CloudRecords, FunctionPaths) {
  EXPECT_STREQ(CloudFunPath::gameLogIn, "/gameLogIn");
  EXPECT_STREQ(CloudFunPath::gameSignIn, "/gameSignIn");
  EXPECT_STREQ(CloudFunPath::gameSignOut, "/gameSignOut");
  EXPECT_STREQ(CloudFunPath::gameSendRetrievalCode, "/gameSendRetrievalCode");
  EXPECT_STREQ(CloudFunPath::gameRetrievalPassward, "/gameRetrievalPassward");
  EXPECT_STREQ(CloudFunPath::gameAddSportData, "/gameAddSportData");
  EXPECT_STREQ(CloudFunPath::gameGetSportData, "/gameGetSportData");
  EXPECT_STREQ(CloudFunPath::gameUpdate, "/game/Brevantix_Android.json");
  EXPECT_EQ(std::string("http://127.0.0.1:8787") + CloudFunPath::gameLogIn, "http://127.0.0.1:8787/gameLogIn");
}

}  // namespace
