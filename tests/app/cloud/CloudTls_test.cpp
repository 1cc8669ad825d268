// Certificate checking end to end: the cloud calls, the manifest download and the link check against TLS
// servers on 127.0.0.1 whose certificates come from a CA the test made and the client trusts.
#include <gtest/gtest.h>

#include <string>

#include "app/cloud/CloudFunRequest.h"
#include "app/cloud/CloudTestScene.h"
#include "app/web/WebTest.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/TestCertificates.h"

namespace {

using cloudtest::CloudTestScene;
using engine::LogLevel;
using platform::testing::LoopbackReply;
using platform::testing::LoopbackRequest;
using platform::testing::LoopbackServer;
using platform::testing::TestCertificates;
using platform::testing::TickUntil;

struct CertCase {
  const char* name;
  LoopbackServer::TlsFiles TestCertificates::*files;
  bool passes;
};
const CertCase kCases[] = {
    {"signed by our CA for 127.0.0.1", &TestCertificates::good, true},
    {"signed by our CA for another host name", &TestCertificates::otherHost, false},
    {"self-signed", &TestCertificates::selfSigned, false},
};

class CloudTlsTest : public ::testing::TestWithParam<CertCase> {
 protected:
  void SetUp() override {
    const auto& certs = TestCertificates::Get();
    server = std::make_unique<LoopbackServer>(certs.*(GetParam().files));
    server->Route("POST", "/gameLogIn",
                  [](const LoopbackRequest&) { return LoopbackReply{200, "{\"state\":\"login_fail\"}"}; });
    server->Route("GET", "/game/Brevantix_Android.json",
                  [](const LoopbackRequest&) { return LoopbackReply{200, "{\"version\":\"2\"}"}; });
    server->Route("GET", "/video", [](const LoopbackRequest&) { return LoopbackReply{200, "<html></html>"}; });
    t.http.SetCaFile(certs.caFile);
    t.settings.Set("cloudOrigin", server->Origin());
    t.settings.Set("staticOrigin", server->Origin());
  }
  std::unique_ptr<LoopbackServer> server;
  CloudTestScene t;
};

TEST_P(CloudTlsTest, CloudCallManifestAndLinkCheckPassOnlyAVerifiedServer) {
  const bool passes = GetParam().passes;
  t.Call(server->Url("/gameLogIn"), "{\"userName\":\"alice\",\"password\":\"hunter2\"}");
  ASSERT_TRUE(t.WaitReplies(1));
  t.Download(server->Url("/game/Brevantix_Android.json"));
  ASSERT_TRUE(t.WaitReplies(2));
  EXPECT_EQ(t.Replies()[0], passes ? "{\"state\":\"login_fail\"}" : "Error");
  EXPECT_EQ(t.Replies()[1], passes ? "{\"version\":\"2\"}" : "Error");

  auto& web = t.scene->CreateObject("WebTest").AddComponent<WebTest>();
  std::string word;
  web.StartRoutine(web.CheckLink(server->Url("/video"), [&](const std::string& w) { word = w; }, 30));
  ASSERT_TRUE(TickUntil(*t.scene, [&] { return !word.empty(); }));
  EXPECT_EQ(word, passes ? "ok" : "fail");

  // Nothing, the password least of all, reaches a server whose certificate did not pass.
  EXPECT_EQ(server->RequestCount(), passes ? 3u : 0u);
  if (!passes) {
    EXPECT_TRUE(t.LogHas(LogLevel::Error, "certificate")) << t.AllLog();
  }
}

std::string CaseName(const ::testing::TestParamInfo<CertCase>& info) {
  static const char* const kNames[] = {"Good", "OtherHost", "SelfSigned"};
  return kNames[info.index];
}
INSTANTIATE_TEST_SUITE_P(Certificates, CloudTlsTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
