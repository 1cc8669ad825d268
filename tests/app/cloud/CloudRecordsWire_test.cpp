// What actually travels: each request record posted through the client to a raw socket, byte for byte.
#include <gtest/gtest.h>

#include "app/cloud/CloudFunUrl.h"
#include "wire/CloudRecords.h"
#include "app/cloud/CloudTestScene.h"
#include "platform/http/testing/RawSocketServer.h"

namespace {

using platform::testing::RawSocketServer;

std::string BodyOf(const std::string& raw) {
  const size_t end = raw.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

TEST(CloudRecordsWire, EveryRecordKindTravelsMemberByMemberInOrder) {
  CloudUserData login;
  login.userName = "alice";
  login.password = "pa ss\"word";
  CloudUserData reset;
  reset.userName = "alice";
  reset.email = "a@example.com";
  reset.retrievalCode = "Q7X2";
  reset.password = "";
  CloudUserDataSignIn signIn;
  signIn.userName = "李雷";
  signIn.password = "12345";
  CloudSportData upload;
  upload.userid = "u1";
  upload.sportType = "Stepper";
  upload.gameType = "PlaneWar";
  upload.gameData = -3;
  upload.sportData = 2147483647;
  upload.sportTime = 61;
  CloudGetData query;
  query.userid = "u1";
  query.sportType = "HandGrip";
  query.timeRange = "month";
  query.startTime = 1704067200000;
  query.endTime = 1706745600000;

  struct Case {
    const char* path;
    std::string json;
    std::string wire;
  } cases[] = {
      {CloudFunPath::gameLogIn, login.ToText(),
       R"({"_id":"","userName":"alice","phoneNumber":"","password":"pa ss\"word","email":"","retrievalCode":""})"},
      {CloudFunPath::gameRetrievalPassward, reset.ToText(),
       R"({"_id":"","userName":"alice","phoneNumber":"","password":"","email":"a@example.com",)"
       R"("retrievalCode":"Q7X2"})"},
      {CloudFunPath::gameSendRetrievalCode, CloudUserData{}.ToText(),
       R"({"_id":"","userName":"","phoneNumber":"","password":"","email":"","retrievalCode":""})"},
      {CloudFunPath::gameSignIn, signIn.ToText(),
       "{\"userName\":\"\xE6\x9D\x8E\xE9\x9B\xB7\",\"phoneNumber\":\"\",\"password\":\"12345\",\"email\":\"\","
       "\"retrievalCode\":\"\"}"},
      {CloudFunPath::gameSignOut, CloudUserDataSignIn{}.ToText(),
       R"({"userName":"","phoneNumber":"","password":"","email":"","retrievalCode":""})"},
      {CloudFunPath::gameAddSportData, upload.ToText(),
       R"({"_id":"","userid":"u1","sportType":"Stepper","gameType":"PlaneWar","gameData":-3,)"
       R"("sportData":2147483647,"sportTime":61,"createTime":0})"},
      {CloudFunPath::gameAddSportData, CloudSportData{}.ToText(),
       R"({"_id":"","userid":"","sportType":"","gameType":"","gameData":0,"sportData":0,"sportTime":0,)"
       R"("createTime":0})"},
      {CloudFunPath::gameGetSportData, query.ToText(),
       R"({"userid":"u1","sportType":"HandGrip","timeRange":"month","startTime":1704067200000,)"
       R"("endTime":1706745600000})"},
  };

  RawSocketServer server(RawSocketServer::Reply(200, "{\"state\":\"ok\"}"));
  cloudtest::CloudTestScene t;
  t.settings.Set("cloudOrigin", server.Origin());
  for (const auto& c : cases) t.Call(CloudFunUrl::CloudOrigin(&t.settings) + c.path, c.json);
  ASSERT_TRUE(t.WaitReplies(std::size(cases)));
  for (const auto& reply : t.Replies()) EXPECT_EQ(reply, "{\"state\":\"ok\"}");

  // Connections may be accepted in any order; match each expected body to one request.
  auto received = server.Received();
  ASSERT_EQ(received.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    auto it = std::find_if(received.begin(), received.end(), [&](const std::string& raw) {
      return BodyOf(raw) == c.wire && raw.rfind(std::string("POST ") + c.path + " HTTP/1.1\r\n", 0) == 0;
    });
    ASSERT_NE(it, received.end());
    EXPECT_NE(it->find("\r\nContent-Type: application/json\r\n"), std::string::npos);
    EXPECT_NE(it->find("\r\nContent-Length: " + std::to_string(c.wire.size()) + "\r\n"), std::string::npos);
    received.erase(it);
  }
}

}  // namespace
