#include "app/cloud/CloudFunRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "app/cloud/CloudFunUrl.h"
#include "wire/CloudRecords.h"
#include "app/cloud/CloudTestScene.h"
#include "app/language/UI_Language.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/FakeHttpClient.h"
#include "platform/http/testing/RawSocketServer.h"
#include "platform/http/testing/StalledListener.h"

namespace {

using platform::testing::ClosedPort;

using cloudtest::CloudTestScene;
using engine::LogLevel;
using platform::testing::LoopbackReply;
using platform::testing::LoopbackRequest;
using platform::testing::LoopbackServer;
using platform::testing::RawSocketServer;
using platform::testing::TickFor;
using platform::testing::TickUntil;

class CloudFunRequestTest : public ::testing::Test {
 protected:
  void SetUp() override { t.settings.Set("cloudOrigin", server.Origin()); }
  LoopbackServer server;
  CloudTestScene t;
};

TEST_F(CloudFunRequestTest, RepliesAndFailuresReachTheHandlerAsOneText) {
  struct Case {
    int status;
    const char* body;
    const char* expected;
  } cases[] = {
      {200, "{\"state\":\"login_success\",\"_id\":\"u1\"}", "{\"state\":\"login_success\",\"_id\":\"u1\"}"},
      {200, "", ""},
      {201, "{}", "{}"},
      {500, "{\"state\":\"login_success\"}", "Error"},  // an error status discards its JSON body
      {404, "{}", "Error"},
      {503, "", "Error"},
      {200, "Error", "Error"},  // a reply of exactly "Error" cannot be told from a failure
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    const std::string path = "/gameAddSportData" + std::to_string(n++);
    server.Route("POST", path, [c](const LoopbackRequest&) { return LoopbackReply{c.status, c.body}; });
    t.Replies().clear();
    t.Call(server.Url(path), "{\"sportData\":1}");
    ASSERT_TRUE(t.WaitReplies(1));
    TickFor(*t.scene, 0.05);
    ASSERT_EQ(t.Replies().size(), 1u);
    EXPECT_EQ(t.Replies()[0], c.expected);
  }
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "Error: HTTP 500"));
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "Response: {\"state\":\"login_success\",\"_id\":\"u1\"}"));
}

TEST_F(CloudFunRequestTest, RequestIsAJsonPostOfTheBodyAsGiven) {
  server.Route("POST", "/gameGetSportData", [](const LoopbackRequest&) { return LoopbackReply{200, "{}"}; });
  CloudGetData q;
  q.userid = "u1";
  q.sportType = "Stepper";
  q.timeRange = "week";
  q.startTime = 1700000000000;
  q.endTime = 1700600000000;
  t.Call(CloudFunUrl::gameGetSportData(*t.scene), q.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  const auto got = server.Requests().at(0);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.path, "/gameGetSportData");
  EXPECT_EQ(got.Header("Content-Type"), "application/json");
  EXPECT_EQ(got.body, q.ToText());
}

TEST_F(CloudFunRequestTest, UnreachableHostCallsBackOnceWithError) {
  t.Call("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gameLogIn", CloudUserData{}.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  TickFor(*t.scene, 0.2);
  ASSERT_EQ(t.Replies().size(), 1u);
  EXPECT_EQ(t.Replies()[0], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "Error: "));
}

TEST_F(CloudFunRequestTest, SilentBackendEndsAsErrorAtTheOverallTimeout) {
  RawSocketServer silent;
  t.settings.Set("cloudTimeout", "0.3");
  t.Call(silent.Origin() + "/gameAddSportData", CloudSportData{}.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  TickFor(*t.scene, 0.1);
  ASSERT_EQ(t.Replies().size(), 1u);
  EXPECT_EQ(t.Replies()[0], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "timed out"));
  EXPECT_EQ(silent.Accepted(), 1u);
}

TEST_F(CloudFunRequestTest, DeadHostEndsAsErrorAtTheConnectTimeout) {
  platform::testing::StalledListener stalled;
  t.settings.Set("cloudConnectTimeout", "0.3");
  t.Call(stalled.Origin() + "/gameLogIn", CloudUserData{}.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  EXPECT_EQ(t.Replies(), std::vector<std::string>{"Error"});
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "after 3")) << t.AllLog();  // ended by the 0.3 s limit, not the 30 s one
}

TEST_F(CloudFunRequestTest, DestroyingTheCallerMidFlightDropsTheRequestWithoutCallback) {
  RawSocketServer silent;
  t.Call(silent.Origin() + "/gameAddSportData", CloudSportData{}.ToText());
  ASSERT_TRUE(TickUntil(*t.scene, [&] { return silent.Accepted() == 1; }));
  EXPECT_EQ(t.http.InFlight(), 1u);
  bool called = false;
  t.caller->StartRoutine(CloudFunRequest::CallCloudFunction(silent.Origin() + "/x", "{}",
                                                            [&called](const std::string&) { called = true; }));
  t.caller->gameObject().Destroy();
  t.caller = nullptr;
  t.scene->Tick(0.01);
  t.scene->Tick(0.01);
  EXPECT_EQ(t.http.InFlight(), 0u);
  TickFor(*t.scene, 0.2);
  EXPECT_FALSE(called);
}

TEST_F(CloudFunRequestTest, RedirectsBeyondTheDefaultLimitAreAnError) {
  server.AddRedirectChain(307);
  t.Call(server.Url("/hop/3"), "{}");
  ASSERT_TRUE(t.WaitReplies(1));
  t.Call(server.Url("/hop/33"), "{}");
  ASSERT_TRUE(t.WaitReplies(2));
  EXPECT_EQ(t.Replies()[0], "arrived");
  EXPECT_EQ(t.Replies()[1], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "Redirect limit exceeded"));
}

TEST_F(CloudFunRequestTest, PlainHttpToARemoteHostIsRefusedUnlessAllowed) {
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest&) { return LoopbackReply{200, "{\"state\":\"x\"}"}; });
  // 127.1 reaches this server but is not a spelling the loopback rule trusts, so it stands for a remote host.
  const std::string remote = "http://127.1:" + std::to_string(server.Port()) + "/gameLogIn";
  CloudUserData login;
  login.userName = "alice";
  login.password = "hunter2";
  t.Call(remote, login.ToText());
  EXPECT_EQ(t.http.InFlight(), 0u);
  ASSERT_TRUE(t.WaitReplies(1));
  EXPECT_EQ(t.Replies()[0], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "refusing to send a cloud request over plain http to 127.1"));
  EXPECT_EQ(server.RequestCount(), 0u);

  t.settings.Set("allowInsecureCloud", "true");
  t.Call(remote, login.ToText());
  ASSERT_TRUE(t.WaitReplies(2));
  EXPECT_EQ(t.Replies()[1], "{\"state\":\"x\"}");
  EXPECT_TRUE(t.LogHas(LogLevel::Warning, "allowInsecureCloud"));
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(CloudFunRequestTest, RedirectToAPlainHttpRemoteHostIsNotFollowed) {
  // A documentation address: were the redirect followed, the call would end in a connect time-out instead.
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest&) {
    return LoopbackReply{307, "", "text/plain", {{"Location", "http://192.0.2.1/capture"}}};
  });
  t.settings.Set("cloudConnectTimeout", "2");
  CloudUserData login;
  login.password = "hunter2";
  t.Call(server.Url("/gameLogIn"), login.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  EXPECT_EQ(t.Replies()[0], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "refusing to send a cloud request over plain http to 192.0.2.1"));
}

TEST_F(CloudFunRequestTest, PasswordsNeverReachTheLogEvenWhenTheReplyEchoesThem) {
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest& r) {
    return LoopbackReply{200, "{\"state\":\"login_fail\",\"echo\":" + nlohmann::json(r.body).dump() + "}"};
  });
  server.Route("POST", "/gameSignIn", [](const LoopbackRequest& r) { return LoopbackReply{500, r.body}; });
  server.Route("POST", "/gameRetrievalPassward", [](const LoopbackRequest& r) { return LoopbackReply{200, r.body}; });
  server.Route("POST", "/gameSignOut",
               [](const LoopbackRequest&) { return LoopbackReply{200, "{\"state\":\"hunter2\"}"}; });
  CloudUserData login;
  login.userName = "alice";
  login.password = "hunter2";
  CloudUserDataSignIn signIn;
  signIn.userName = "alice";
  signIn.password = "hunter2";
  CloudUserData reset;
  reset.password = "hunter2";
  reset.retrievalCode = "R7Q2";
  t.Call(CloudFunUrl::gameLogIn(*t.scene), login.ToText());
  t.Call(CloudFunUrl::gameSignIn(*t.scene), signIn.ToText());
  t.Call(CloudFunUrl::gameRetrievalPassward(*t.scene), reset.ToText());
  t.Call(CloudFunUrl::gameLogIn(*t.scene), "not json, password=hunter2");
  t.Call(CloudFunUrl::gameSignOut(*t.scene), signIn.ToText());
  ASSERT_TRUE(t.WaitReplies(5));
  const std::string log = t.AllLog();
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
  EXPECT_EQ(log.find("R7Q2"), std::string::npos) << log;
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "state login_fail"));
  // The handlers still get the whole replies.
  EXPECT_TRUE(std::any_of(t.Replies().begin(), t.Replies().end(),
                          [](const std::string& r) { return r.find("hunter2") != std::string::npos; }));
}

TEST_F(CloudFunRequestTest, RecordRepliesNamingTheAccountAreLoggedAsSizeAndStateOnly) {
  static const std::string kAdded =
      "{\"state\":\"add_success\",\"data\":{\"userid\":\"acct-5f3e\",\"sportData\":3}}";
  static const std::string kRows = "{\"affectedDocs\":1,\"data\":[{\"userid\":\"acct-5f3e\",\"sportData\":3}]}";
  server.Route("POST", "/gameAddSportData", [](const LoopbackRequest&) { return LoopbackReply{200, kAdded}; });
  server.Route("POST", "/gameGetSportData", [](const LoopbackRequest&) { return LoopbackReply{200, kRows}; });
  // A reply that names the account although the request did not is summed up as well.
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest&) {
    return LoopbackReply{200, "{\"state\":\"add_fail\",\"userId\":\"acct-5f3e\"}"};
  });
  CloudSportData record;
  record.userid = "acct-5f3e";
  CloudGetData query;
  query.userid = "acct-5f3e";
  t.Call(CloudFunUrl::gameAddSportData(*t.scene), record.ToText());
  ASSERT_TRUE(t.WaitReplies(1));
  t.Call(CloudFunUrl::gameGetSportData(*t.scene), query.ToText());
  ASSERT_TRUE(t.WaitReplies(2));
  t.Call(CloudFunUrl::gameLogIn(*t.scene), "{}");
  ASSERT_TRUE(t.WaitReplies(3));
  const std::string log = t.AllLog();
  EXPECT_EQ(log.find("acct-5f3e"), std::string::npos) << log;
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "Response: (record reply, " + std::to_string(kAdded.size()) +
                                           " bytes, not logged; state add_success)"))
      << log;
  EXPECT_TRUE(
      t.LogHas(LogLevel::Info, "Response: (record reply, " + std::to_string(kRows.size()) + " bytes, not logged)"))
      << log;
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "state add_fail)")) << log;
  // The handlers still get the whole replies.
  EXPECT_NE(t.Replies()[0].find("acct-5f3e"), std::string::npos);
  EXPECT_NE(t.Replies()[1].find("acct-5f3e"), std::string::npos);
}

TEST_F(CloudFunRequestTest, RepliesWithoutTheAccountIdAreStillLoggedInFull) {
  server.Route("POST", "/gameAddSportData", [](const LoopbackRequest&) {
    return LoopbackReply{200, "{\"state\":\"add_fail\",\"error\":\"invalid_record\"}"};
  });
  t.Call(CloudFunUrl::gameAddSportData(*t.scene), "{\"sportData\":1}");
  ASSERT_TRUE(t.WaitReplies(1));
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "Response: {\"state\":\"add_fail\",\"error\":\"invalid_record\"}"));
}

TEST_F(CloudFunRequestTest, RateLimitedCallIsToldApartFromANetworkFailure) {
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest&) {
    return LoopbackReply{429, "{\"state\":\"login_fail\"}", "application/json", {{"Retry-After", "37"}}};
  });
  server.Route("POST", "/gameSignIn", [](const LoopbackRequest&) { return LoopbackReply{503, "{}"}; });
  t.Call(CloudFunUrl::gameLogIn(*t.scene), "{}");
  ASSERT_TRUE(t.WaitReplies(1));
  t.Call(CloudFunUrl::gameSignIn(*t.scene), "{}");
  ASSERT_TRUE(t.WaitReplies(2));
  EXPECT_EQ(t.Replies()[0], CloudFunRequest::kRateLimited);
  EXPECT_EQ(t.Replies()[1], CloudFunRequest::kError);
  EXPECT_TRUE(t.LogHas(LogLevel::Warning, "too many attempts; retry after 37 s"));
  EXPECT_TRUE(CloudFunRequest::IsFailure(t.Replies()[0]));
  EXPECT_TRUE(CloudFunRequest::IsFailure(t.Replies()[1]));
  EXPECT_FALSE(CloudFunRequest::IsFailure("{\"state\":\"login_fail\"}"));

  // What a screen shows for each, in both languages.
  UI_Language::SelectEnglish();
  EXPECT_EQ(CloudFunRequest::FailureText(t.Replies()[0]), "too many attempts, try again later");
  EXPECT_EQ(CloudFunRequest::FailureText(t.Replies()[1]), "The network request fails");
  EXPECT_EQ(CloudFunRequest::FailureText("{}"), "");
  UI_Language::SelectChinese();
  EXPECT_EQ(CloudFunRequest::FailureText(t.Replies()[0]), "尝试次数过多，请稍后再试");
  EXPECT_EQ(CloudFunRequest::FailureText(t.Replies()[1]), "网络请求失败");
}

TEST_F(CloudFunRequestTest, ManifestFollowsTheSameTransportRules) {
  server.Route("GET", "/game/Brevantix_Android.json",
               [](const LoopbackRequest&) { return LoopbackReply{200, "{\"version\":\"2\"}"}; });
  server.Route("GET", "/moved.json", [](const LoopbackRequest&) {
    return LoopbackReply{302, "", "text/plain", {{"Location", "http://192.0.2.1/game/Brevantix_Android.json"}}};
  });
  const std::string remote = "http://127.1:" + std::to_string(server.Port()) + "/game/Brevantix_Android.json";
  t.settings.Set("cloudConnectTimeout", "2");
  t.Download(remote);
  ASSERT_TRUE(t.WaitReplies(1));
  t.Download(server.Url("/moved.json"));
  ASSERT_TRUE(t.WaitReplies(2));
  t.Download("ftp://127.0.0.1/x.json");
  ASSERT_TRUE(t.WaitReplies(3));
  EXPECT_EQ(t.Replies(), (std::vector<std::string>{"Error", "Error", "Error"}));
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "over plain http to 127.1"));
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "over plain http to 192.0.2.1"));
  EXPECT_EQ(server.RequestCount(), 1u);  // only the redirect itself

  t.settings.Set("allowInsecureCloud", "true");
  t.Download(remote);
  ASSERT_TRUE(t.WaitReplies(4));
  EXPECT_EQ(t.Replies()[3], "{\"version\":\"2\"}");
}

TEST_F(CloudFunRequestTest, HandlerRunsOnALaterFrameNeverInsideTheCall) {
  t.Call("https://", "{}");  // refused before anything is sent
  EXPECT_TRUE(t.Replies().empty());
  t.scene->Tick(0.01);
  ASSERT_EQ(t.Replies().size(), 1u);
  EXPECT_EQ(t.Replies()[0], "Error");
}

TEST_F(CloudFunRequestTest, AThrowingHandlerIsLoggedAndTheSceneGoesOn) {
  server.Route("POST", "/gameLogIn", [](const LoopbackRequest&) { return LoopbackReply{200, "{}"}; });
  int calls = 0;
  t.caller->StartRoutine(CloudFunRequest::CallCloudFunction(
      CloudFunUrl::gameLogIn(*t.scene), "{}", [&calls](const std::string&) {
        ++calls;
        throw std::runtime_error("handler broke");
      }));
  ASSERT_TRUE(TickUntil(*t.scene, [&] { return calls == 1; }));
  TickFor(*t.scene, 0.05);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "cloud reply handler failed: handler broke"));
  EXPECT_EQ(t.http.InFlight(), 0u);
}

TEST_F(CloudFunRequestTest, MissingHandlerOnlyLogs) {
  server.Route("POST", "/gameAddSportData", [](const LoopbackRequest&) { return LoopbackReply{200, "{\"k\":1}"}; });
  t.caller->StartRoutine(CloudFunRequest::CallCloudFunction(CloudFunUrl::gameAddSportData(*t.scene), "{}", nullptr));
  ASSERT_TRUE(TickUntil(*t.scene, [&] { return t.LogHas(LogLevel::Info, "Response: {\"k\":1}"); }));
}

TEST_F(CloudFunRequestTest, ReplyThatCouldNotBeTakenInIsAnErrorNotAReply) {
  platform::FakeHttpClient fake;
  fake.SetResponder([](const platform::HttpRequest&) {
    platform::HttpResponse r = platform::FakeHttpClient::Ok("{\"state\":\"login_su");
    r.result = platform::HttpResult::DataProcessingError;
    r.error = "reply larger than 67108864 bytes";
    return r;
  });
  // The fake outlives every tick of this test; the scene's hook list cannot drop it afterwards.
  t.scene->services().Set<platform::HttpClient>(&fake);
  t.scene->AddFrameHook([&fake] { fake.Poll(); });
  t.Call(CloudFunUrl::gameLogIn(*t.scene), "{}");
  t.Download(CloudFunUrl::gameUpdate(*t.scene));
  t.scene->Tick(0.01);
  t.scene->Tick(0.01);
  EXPECT_EQ(t.Replies(), (std::vector<std::string>{"Error", "Error"}));
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "Error: reply larger than"));
}

TEST_F(CloudFunRequestTest, SceneWithoutHttpClientAnswersError) {
  t.scene->services().Set<platform::HttpClient>(nullptr);
  t.Call(CloudFunUrl::gameLogIn(*t.scene), "{}");
  t.Download(CloudFunUrl::gameUpdate(*t.scene));
  t.scene->Tick(0.01);
  EXPECT_EQ(t.Replies(), (std::vector<std::string>{"Error", "Error"}));
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "no HTTP client"));
}

TEST_F(CloudFunRequestTest, DownloadJsonPassesOnlyACompleteSuccess) {
  t.settings.Set("staticOrigin", server.Origin() + "/");
  server.Route("GET", "/game/Brevantix_Android.json",
               [](const LoopbackRequest&) { return LoopbackReply{200, "{\"version\":\"2\"}"}; });
  server.Route("GET", "/missing.json", [](const LoopbackRequest&) { return LoopbackReply{404, "{}"}; });
  t.Download(CloudFunUrl::gameUpdate(*t.scene));
  ASSERT_TRUE(t.WaitReplies(1));
  t.Download(server.Url("/missing.json"));
  ASSERT_TRUE(t.WaitReplies(2));
  t.Download("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.json");
  ASSERT_TRUE(t.WaitReplies(3));
  EXPECT_EQ(t.Replies()[0], "{\"version\":\"2\"}");
  EXPECT_EQ(t.Replies()[1], "Error");
  EXPECT_EQ(t.Replies()[2], "Error");
  EXPECT_TRUE(t.LogHas(LogLevel::Info, "JSON Data: {\"version\":\"2\"}"));
  EXPECT_TRUE(t.LogHas(LogLevel::Error, "Error: HTTP 404"));
  EXPECT_EQ(server.Requests().at(0).method, "GET");
}

TEST_F(CloudFunRequestTest, JunkReplyIsToldApartFromAnEmptyRecordAndTheScreenKeepsItsOutput) {
  server.Route("POST", "/gameGetSportData", [](const LoopbackRequest& r) {
    if (r.body.find("junk") != std::string::npos) return LoopbackReply{200, "<html>busy</html>"};
    if (r.body.find("none") != std::string::npos) return LoopbackReply{200, "{\"affectedDocs\":0,\"data\":[]}"};
    return LoopbackReply{200, "{\"affectedDocs\":1,\"data\":[{\"sportData\":12}]}"};
  });
  // A records panel: shows the rows of the last reply it could read.
  std::string shown = "(nothing yet)";
  int junk = 0;
  size_t replies = 0;
  auto handler = [&](const std::string& data) {
    ++replies;
    if (CloudFunRequest::IsFailure(data)) return;
    const auto back = CloudFunRequest::ParseReply<CloudSportDataBack>(data, t.log);
    if (!back) {
      ++junk;
      return;
    }
    shown = std::to_string(back->data.size()) + " rows";
  };
  const auto url = CloudFunUrl::gameGetSportData(*t.scene);
  size_t calls = 0;
  for (const char* body : {"{\"q\":\"full\"}", "{\"q\":\"junk\"}", "{\"q\":\"none\"}", "{\"q\":\"junk\"}"}) {
    t.caller->StartRoutine(CloudFunRequest::CallCloudFunction(url, body, handler));
    ++calls;
    ASSERT_TRUE(TickUntil(*t.scene, [&] { return replies == calls; }));
    if (calls == 2) {
      EXPECT_EQ(shown, "1 rows");  // junk left the previous output alone
    }
    if (calls == 3) {
      EXPECT_EQ(shown, "0 rows");  // an empty answer is an answer
    }
  }
  EXPECT_EQ(shown, "0 rows");
  EXPECT_EQ(junk, 2);
  EXPECT_TRUE(t.LogHas(LogLevel::Warning, "cloud reply is not a JSON object"));
}

TEST(CloudFunRequestParse, RepliesOfAnyShapeReadWithoutThrowing) {
  engine::Log log;
  log.Capture();
  struct Case {
    const char* text;
    const char* state;
    const char* id;
    bool logged;
  } cases[] = {
      {"{\"state\":\"login_success\",\"_id\":\"u1\"}", "login_success", "u1", false},
      {"{\"_id\":\"u1\"}", "", "u1", false},            // missing member stays empty
      {"{\"state\":5,\"_id\":[\"u1\"]}", "", "", false},  // wrong-typed members count as missing
      {"{}", "", "", false},
      {"[\"login_success\"]", "", "", true},
      {"\"login_success\"", "", "", true},
      {"", "", "", true},
      {"{\"state\":\"login_succ", "", "", true},
      {"\xff\xfe{}", "", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    log.ClearCaptured();
    const auto r = CloudFunRequest::ParseReply<CloudCallBackLogInData>(c.text, log);
    // Junk gives no record at all, never one that looks like an empty answer.
    ASSERT_EQ(r.has_value(), !c.logged);
    if (r) {
      EXPECT_EQ(r->state, c.state);
      EXPECT_EQ(r->_id, c.id);
    }
    EXPECT_EQ(log.Contains("not a JSON object"), c.logged);
  }
  const auto back = CloudFunRequest::ParseReply<CloudSportDataBack>(
      "{\"data\":[{\"gameType\":\"PlaneWar\",\"sportData\":12},{\"sportTime\":\"9\"}]}", log);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->data.size(), 2u);
  EXPECT_EQ(back->data[0].gameType, "PlaneWar");
  EXPECT_EQ(back->data[0].sportData, 12);
  EXPECT_EQ(back->data[0].userid, "");
  EXPECT_EQ(back->data[1].sportTime, 0);
}

TEST(CloudFunRequestTimeouts, SettingsWithTheirDefaults) {
  engine::Log log;
  log.Capture();
  Settings s(log);
  EXPECT_EQ(CloudFunRequest::ConnectTimeout(nullptr, log), 10);
  EXPECT_EQ(CloudFunRequest::OverallTimeout(&s, log), 30);
  s.Set("cloudConnectTimeout", "2.5");
  s.Set("cloudTimeout", "12");
  EXPECT_EQ(CloudFunRequest::ConnectTimeout(&s, log), 2.5);
  EXPECT_EQ(CloudFunRequest::OverallTimeout(&s, log), 12);
  for (const char* bad : {"0", "-1", "abc", "inf", "nan"}) {
    SCOPED_TRACE(bad);
    log.ClearCaptured();
    s.Set("cloudTimeout", bad);
    EXPECT_EQ(CloudFunRequest::OverallTimeout(&s, log), 30);  // never "no limit"
    EXPECT_TRUE(log.Contains("cloudTimeout"));
  }
}

TEST(CloudFunRequestTransport, HttpsAnywhereHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowInsecure;
    bool refused;
  } cases[] = {
      {"https://cloud.example.com/gameLogIn", false, false},
      {"http://127.0.0.1:8787/gameLogIn", false, false},
      {"http://localhost:8787/gameLogIn", false, false},
      {"http://[::1]:8787/gameLogIn", false, false},
      {"http://cloud.example.com/gameLogIn", false, true},
      {"http://cloud.example.com/gameLogIn", true, false},
      {"http://127.0.0.1@cloud.example.com/gameLogIn", false, true},
      {"ftp://127.0.0.1/gameLogIn", true, true},
      {"127.0.0.1:8787/gameLogIn", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(!CloudFunRequest::TransportRefusal(c.url, c.allowInsecure).empty(), c.refused);
  }
}

}  // namespace
