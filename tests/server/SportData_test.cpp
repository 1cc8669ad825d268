// Uploading exercise records and querying them back.
#include <gtest/gtest.h>

#include <optional>

#include "EngineFixture.h"
#include "wire/CloudRecords.h"

namespace servertest {
namespace {

class SportData : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    user = server->SignIn("lena1", "secret1");
    ASSERT_FALSE(user.empty());
  }
  HttpReply Add(const std::string& sportType, std::int32_t score, const std::string& clientId = "") {
    auto body = CloudSportData{"", user, sportType, "PlaneWar", score, score * 2, 60, 0}.ToJson();
    if (!clientId.empty()) body["clientId"] = clientId;
    return server->Post(CloudFunPath::gameAddSportData, body);
  }
  CloudSportDataBack Query(const std::string& sportType, std::int64_t start, std::int64_t end,
                           const std::string& who = "") {
    const auto reply =
        server->Post(CloudFunPath::gameGetSportData, CloudGetData{who.empty() ? user : who, sportType, "week", start, end}.ToJson());
    EXPECT_EQ(reply.status, 200);
    auto parsed = CloudSportDataBack::Parse(reply.text);
    EXPECT_TRUE(parsed) << reply.text;
    return parsed.value_or(CloudSportDataBack{});
  }
  std::string user;
};

TEST_P(SportData, UploadGetsAServerIdAndTime) {
  const std::int64_t now = server->clock.NowMs();
  const auto reply = server->Post(CloudFunPath::gameAddSportData,
                                  CloudSportData{"client-made", user, "Stepper", "PlaneWar", 120, 35, 60, 42}.ToJson());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.State(), E_CloudDataState::add_success);
  const auto stored = CloudSportData::FromJson(reply.json);
  EXPECT_EQ(stored.createTime, now);
  EXPECT_EQ(stored._id.size(), 32u);
  EXPECT_NE(stored._id, "client-made");

  const auto back = Query("Stepper", now, now);
  EXPECT_EQ(back.affectedDocs, 1);
  ASSERT_EQ(back.data.size(), 1u);
  EXPECT_EQ(back.data[0], (CloudSportData{stored._id, user, "Stepper", "PlaneWar", 120, 35, 60, now}));
}

TEST_P(SportData, HeartRateAndClientIdComeBackWithTheRecordWhereTheyWereSent) {
  const std::int64_t now = server->clock.NowMs();
  struct Case {
    std::optional<std::int32_t> avg, max;
    std::string clientId;
    std::optional<std::int32_t> avgBack, maxBack;
  };
  const Case cases[] = {
      {132, 171, "c-1", 132, 171},
      {std::nullopt, std::nullopt, "c-2", std::nullopt, std::nullopt},  // no sensor: members absent
      {5, 900, "c-3", std::nullopt, std::nullopt},                      // no person's heart: left out, play kept
      {140, std::nullopt, "", 140, std::nullopt},                       // an old client sends no client id
  };
  for (const auto& c : cases) {
    CloudSportData rec{"", user, "Stepper", "PlaneWar", 10, 20, 30, 0};
    rec.avgHeartRate = c.avg, rec.maxHeartRate = c.max;
    auto body = rec.ToJson();
    if (!c.clientId.empty()) body["clientId"] = c.clientId;
    const auto reply = server->Post(CloudFunPath::gameAddSportData, body);
    EXPECT_EQ(reply.State(), E_CloudDataState::add_success) << reply.text;
  }
  const auto back = Query("Stepper", now, now);
  ASSERT_EQ(back.data.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.data[i].avgHeartRate, cases[i].avgBack);
    EXPECT_EQ(back.data[i].maxHeartRate, cases[i].maxBack);
    EXPECT_EQ(back.data[i].clientId,
              cases[i].clientId.empty() ? std::nullopt : std::optional<std::string>(cases[i].clientId));
    EXPECT_EQ(back.data[i].sportTime, 30) << "the eight members are as before";
  }
  // A record without them is written with exactly the eight members and nothing else.
  const auto raw = server->Post(CloudFunPath::gameGetSportData, CloudGetData{user, "Stepper", "week", now, now}.ToJson());
  const auto ordered = nlohmann::ordered_json::parse(raw.text);
  const auto& third = ordered["data"][2];
  std::vector<std::string> keys;
  for (auto& [k, v] : third.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "userid", "sportType", "gameType", "gameData", "sportData",
                                            "sportTime", "createTime", "clientId"}));
}

TEST_P(SportData, ARetriedUploadAnswersWithTheFirstCopysHeartRate) {
  CloudSportData rec{"", user, "Stepper", "PlaneWar", 10, 20, 30, 0};
  rec.avgHeartRate = 120, rec.maxHeartRate = 150;
  auto body = rec.ToJson();
  body["clientId"] = "retry-1";
  ASSERT_EQ(server->Post(CloudFunPath::gameAddSportData, body).State(), E_CloudDataState::add_success);
  body["avgHeartRate"] = 99;
  const auto again = server->Post(CloudFunPath::gameAddSportData, body);
  EXPECT_EQ(again.State(), E_CloudDataState::add_success);
  EXPECT_EQ(again.json["avgHeartRate"], 120);
  EXPECT_EQ(again.json["clientId"], "retry-1");
}

TEST_P(SportData, UploadForAnUnknownAccountIsRefused) {
  for (const std::string& who : std::vector<std::string>{"0123456789abcdef0123456789abcdef", "", "' OR '1'='1"}) {
    SCOPED_TRACE(who);
    const auto reply =
        server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", who, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.State(), E_CloudDataState::add_fail);
    EXPECT_EQ(reply.json["error"], "unknown_user");
  }
  EXPECT_TRUE(storage->QuerySportRecords({"0123456789abcdef0123456789abcdef", "Stepper", 0, INT64_MAX, 10}).empty());
}

TEST_P(SportData, RetriedUploadWithTheSameClientIdIsStoredOnce) {
  const auto first = Add("Stepper", 10, "play-1");
  server->clock.Advance(5000);
  const auto retry = Add("Stepper", 10, "play-1");
  EXPECT_EQ(first.State(), E_CloudDataState::add_success);
  EXPECT_EQ(retry.text, first.text);
  EXPECT_EQ(first.json["clientId"], "play-1");
  EXPECT_EQ(Query("Stepper", 0, INT64_MAX).data.size(), 1u);

  Add("Stepper", 10, "play-2");
  Add("Stepper", 10);
  Add("Stepper", 10);
  EXPECT_EQ(Query("Stepper", 0, INT64_MAX).data.size(), 4u);

  // Client ids are per account.
  const auto other = server->SignIn("mona1", "secret1");
  auto body = CloudSportData{"", other, "Stepper", "PlaneWar", 1, 1, 1, 0}.ToJson();
  body["clientId"] = "play-1";
  const auto theirs = server->Post(CloudFunPath::gameAddSportData, body);
  EXPECT_EQ(theirs.State(), E_CloudDataState::add_success);
  EXPECT_NE(theirs.json["_id"], first.json["_id"]);
}

TEST_P(SportData, MalformedUploadsAreRefusedWithoutStoring) {
  const std::string u = "\"" + user + "\"";
  for (const std::string& body : std::vector<std::string>{
           R"({"userid":)" + u + R"(,"sportType":"Stepper","gameData":"12"})",
           R"({"userid":)" + u + R"(,"sportType":"Stepper","gameData":1.5})",
           R"({"userid":)" + u + R"(,"sportType":"Stepper","gameData":2147483648})",
           R"({"userid":)" + u + R"(,"sportType":"Stepper","sportTime":-2147483649})",
           R"({"userid":)" + u + R"(,"sportType":7})",
           R"({"userid":)" + u + R"(,"sportType":"Stepper","clientId":12})",
           R"({"userid":)" + u + R"(,"sportType":")" + std::string(65, 's') + R"("})",
           R"({"userid":)" + u + R"(,"sportType":"Step\u0000per"})",
           R"({"userid":)" + u + R"(,"sportType":"Stepper","clientId":")" + std::string(129, 'c') + R"("})",
           R"({"userid":[)" + u + R"(],"sportType":"Stepper"})",
           "[]",
           "not json",
       }) {
    SCOPED_TRACE(body);
    const auto reply = server->Post(CloudFunPath::gameAddSportData, body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.State(), E_CloudDataState::add_fail);
    EXPECT_EQ(reply.json["error"], "invalid_record");
  }
  EXPECT_TRUE(storage->QuerySportRecords({user, "Stepper", INT64_MIN, INT64_MAX, 10}).empty());
}

TEST_P(SportData, ExtremeValuesSurviveStorage) {
  auto body = CloudSportData{"", user, "", "", INT32_MIN, INT32_MAX, -1, 0}.ToJson();
  EXPECT_EQ(server->Post(CloudFunPath::gameAddSportData, body).State(), E_CloudDataState::add_success);
  const auto back = Query("", INT64_MIN, INT64_MAX);
  ASSERT_EQ(back.data.size(), 1u);
  EXPECT_EQ(back.data[0].gameData, INT32_MIN);
  EXPECT_EQ(back.data[0].sportData, INT32_MAX);
  EXPECT_EQ(back.data[0].sportTime, -1);
}

TEST_P(SportData, QueryReturnsTheRangeOfOneSportOldestFirst) {
  const std::int64_t t0 = server->clock.NowMs();
  Add("Stepper", 1);  // t0
  server->clock.Advance(1000);
  Add("HandGrip", 2);  // t0+1000, other sport
  Add("Stepper", 3);   // t0+1000
  Add("Stepper", 4);   // t0+1000, same instant: upload order
  server->clock.Advance(1000);
  Add("Stepper", 5);  // t0+2000
  const auto other = server->SignIn("nina1", "secret1");
  server->Post(CloudFunPath::gameAddSportData, CloudSportData{"", other, "Stepper", "PlaneWar", 9, 9, 9, 0}.ToJson());

  auto scores = [](const CloudSportDataBack& b) {
    std::vector<std::int32_t> s;
    for (const auto& d : b.data) s.push_back(d.gameData);
    return s;
  };
  EXPECT_EQ(scores(Query("Stepper", t0, t0 + 2000)), (std::vector<std::int32_t>{1, 3, 4, 5}));
  EXPECT_EQ(scores(Query("Stepper", t0 + 1, t0 + 1999)), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(scores(Query("Stepper", t0 + 1000, t0 + 1000)), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(scores(Query("HandGrip", t0, t0 + 2000)), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Query("Stepper", t0, t0 + 2000).affectedDocs, 4);
  EXPECT_TRUE(Query("Stepper", t0 + 2001, t0 + 9000).data.empty());
  EXPECT_TRUE(Query("Stepper", t0 + 2000, t0).data.empty());
  EXPECT_TRUE(Query("stepper", t0, t0 + 2000).data.empty());
  EXPECT_EQ(scores(Query("Stepper", t0, t0 + 2000, other)), (std::vector<std::int32_t>{9}));
  EXPECT_TRUE(Query("Stepper", t0, t0 + 2000, "0123456789abcdef0123456789abcdef").data.empty());
}

TEST_P(SportData, QueryWithWrongTypesAnswersAnEmptyList) {
  for (const std::string& body : std::vector<std::string>{R"({"userid":")" + user + R"(","sportType":"Stepper","startTime":"0","endTime":9})",
                                 R"({"userid":")" + user + R"(","sportType":"Stepper","startTime":0,"endTime":1e300})",
                                 R"({"userid":5})", std::string("[1]"), std::string("")}) {
    SCOPED_TRACE(body);
    const auto reply = server->Post(CloudFunPath::gameGetSportData, body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.State(), E_CloudDataState::get_fail);
    const auto back = CloudSportDataBack::Parse(reply.text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->data.empty());
  }
}

class LimitedQuery : public SportData {
 protected:
  server::ServiceSettings Settings() const override {
    auto s = FastSettings();
    s.maxQueryRows = 3;
    return s;
  }
};

TEST_P(LimitedQuery, ALongListKeepsTheNewestRowsAndSaysItWasCut) {
  const auto query = [&](std::int64_t start, std::int64_t end) {
    return server->Post(CloudFunPath::gameGetSportData, CloudGetData{user, "Stepper", "week", start, end}.ToJson());
  };
  std::vector<std::int64_t> times;
  for (int i = 1; i <= 5; ++i) {
    times.push_back(server->clock.NowMs());
    Add("Stepper", i);
    server->clock.Advance(10);
  }
  const auto cut = query(0, INT64_MAX);
  const auto back = CloudSportDataBack::Parse(cut.text);
  ASSERT_TRUE(back) << cut.text;
  ASSERT_EQ(back->data.size(), 3u);
  EXPECT_EQ(back->affectedDocs, 3);
  // Oldest first as always, but the three newest.
  EXPECT_EQ(back->data[0].gameData, 3);
  EXPECT_EQ(back->data[2].gameData, 5);
  EXPECT_EQ(cut.json["truncated"], true);
  EXPECT_TRUE(cut.text.starts_with("{\"affectedDocs\":3,\"data\":[")) << "the list members come first";

  // Exactly the limit, and fewer: nothing was left out, and the reply is as it always was.
  for (const auto& [start, rows] : {std::pair{times[2], 3u}, std::pair{times[3], 2u}}) {
    const auto whole = query(start, INT64_MAX);
    EXPECT_EQ(CloudSportDataBack::Parse(whole.text)->data.size(), rows);
    EXPECT_FALSE(whole.json.contains("truncated")) << whole.text;
  }
}

BX_ENGINE_SUITE(SportData);
BX_ENGINE_SUITE(LimitedQuery);

}  // namespace
}  // namespace servertest
