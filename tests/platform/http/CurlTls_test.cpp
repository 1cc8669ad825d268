// Certificate checking of the real client against TLS servers on 127.0.0.1 with certificates of a CA the test
// made: only a certificate that the trusted CA signed for the address connected to passes.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/TestCertificates.h"

namespace platform {
namespace {

using testing::LoopbackReply;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::TestCertificates;

HttpResponse Get(CurlHttpClient& client, const std::string& url) {
  HttpRequest r;
  r.url = url;
  r.connectTimeout = 10;
  r.timeout = 20;
  HttpTransfer t = client.Send(std::move(r));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!t.Done() && std::chrono::steady_clock::now() < end) {
    client.Poll();
    if (!t.Done()) client.WaitForActivity(0.01);
  }
  EXPECT_TRUE(t.Done());
  return t.Response();
}

TEST(CurlTls, OnlyACertificateOfTheTrustedCaForThisHostPasses) {
  const auto& certs = TestCertificates::Get();
  struct Case {
    const char* name;
    LoopbackServer::TlsFiles files;
    bool passes;
  } cases[] = {
      {"signed by our CA for 127.0.0.1", certs.good, true},
      {"signed by our CA for another host name", certs.otherHost, false},
      {"self-signed for 127.0.0.1", certs.selfSigned, false},
  };
  CurlHttpClient client;
  client.SetCaFile(certs.caFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(c.files);
    server.Route("GET", "/x", [](const LoopbackRequest&) { return LoopbackReply{200, "secret"}; });
    ASSERT_EQ(server.Origin().rfind("https://", 0), 0u);
    const HttpResponse r = Get(client, server.Url("/x"));
    if (c.passes) {
      EXPECT_EQ(r.result, HttpResult::Success) << r.error;
      EXPECT_EQ(r.body, "secret");
      EXPECT_EQ(server.RequestCount(), 1u);
    } else {
      EXPECT_EQ(r.result, HttpResult::ConnectionError);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.body.empty());
      EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
      EXPECT_EQ(server.RequestCount(), 0u) << "nothing may be sent to an unverified server";
    }
  }
}

TEST(CurlTls, OurCaIsNotTrustedUnlessAskedFor) {
  const auto& certs = TestCertificates::Get();
  LoopbackServer server(certs.good);
  server.Route("GET", "/x", [](const LoopbackRequest&) { return LoopbackReply{200, "secret"}; });
  CurlHttpClient client;
  const HttpResponse r = Get(client, server.Url("/x"));
  EXPECT_EQ(r.result, HttpResult::ConnectionError);
  EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
}  // namespace platform
