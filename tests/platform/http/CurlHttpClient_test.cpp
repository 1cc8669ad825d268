#include "platform/http/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "platform/http/testing/LoopbackServer.h"
#include "platform/http/testing/RawSocketServer.h"
#include "platform/http/testing/StalledListener.h"

namespace platform {
namespace {

using testing::LoopbackReply;
using testing::ClosedPort;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::RawSocketServer;
using testing::StalledListener;

class CurlHttpClientTest : public ::testing::Test {
 protected:
  // Polls until the transfer is done; the wall-clock limit only stops a hung test.
  bool PollUntilDone(const HttpTransfer& t, double limitSeconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!t.Done() && std::chrono::steady_clock::now() < end) {
      client.Poll();
      if (!t.Done()) client.WaitForActivity(0.01);
    }
    return t.Done();
  }
  HttpResponse Run(HttpRequest r) {
    HttpTransfer t = client.Send(std::move(r));
    EXPECT_TRUE(PollUntilDone(t));
    return t.Response();
  }
  HttpRequest Get(const std::string& path) {
    HttpRequest r;
    r.url = server.Url(path);
    return r;
  }

  LoopbackServer server;
  CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, GetSendsHeadersAndReadsBodyStatusAndReplyHeaders) {
  server.Route("GET", "/hello", [](const LoopbackRequest& r) {
    return LoopbackReply{200, "hi " + r.Header("X-Probe"), "text/plain", {{"X-Answer", "42"}}};
  });
  HttpRequest r = Get("/hello");
  r.headers = {{"X-Probe", "p1"}};
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::Success);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "hi p1");
  EXPECT_TRUE(res.error.empty());
  bool found = false;
  for (auto& [k, v] : res.headers) found = found || (k == "X-Answer" && v == "42");
  EXPECT_TRUE(found);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "Brevantix/2");
}

TEST_F(CurlHttpClientTest, OnDoneRunsInThePollThatCompletesTheTransfer) {
  server.Route("GET", "/done", [](const LoopbackRequest&) { return LoopbackReply{200, "ok"}; });
  HttpRequest r;
  r.url = server.Url("/done");
  HttpTransfer t = client.Send(std::move(r));
  int calls = 0;
  bool doneWhenCalled = false;
  t.OnDone([&] {
    ++calls;
    doneWhenCalled = t.Done();
  });
  ASSERT_TRUE(PollUntilDone(t));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(doneWhenCalled);
  client.Poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(CurlHttpClientTest, OwnUserAgentReplacesTheDefault) {
  server.Route("GET", "/ua", [](const LoopbackRequest&) { return LoopbackReply{200, ""}; });
  HttpRequest r = Get("/ua");
  r.headers = {{"User-Agent", "Probe/1.0"}};
  ASSERT_EQ(Run(r).result, HttpResult::Success);
  EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), "Probe/1.0");
}

TEST_F(CurlHttpClientTest, PostCarriesTheBodyBytesAndContentType) {
  server.Route("POST", "/echo", [](const LoopbackRequest& r) { return LoopbackReply{200, r.body}; });
  HttpRequest r = Get("/echo");
  r.method = "POST";
  r.body = std::string("{\"k\":\"\xE4\xB8\xAD\",\"n\":0}") + std::string(3000, 'x');  // larger than 1 KiB too
  r.headers = {{"Content-Type", "application/json"}};
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::Success);
  EXPECT_EQ(res.body, r.body);
  const auto got = server.Requests().at(0);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.Header("Content-Type"), "application/json");
  EXPECT_EQ(got.body, r.body);
}

TEST_F(CurlHttpClientTest, StatusCodesSortIntoResultKinds) {
  struct Case {
    int status;
    HttpResult result;
    const char* error;
  } cases[] = {
      {200, HttpResult::Success, ""},
      {204, HttpResult::Success, ""},
      {299, HttpResult::Success, ""},
      {400, HttpResult::ProtocolError, "HTTP 400"},
      {404, HttpResult::ProtocolError, "HTTP 404"},
      {500, HttpResult::ProtocolError, "HTTP 500"},
      {503, HttpResult::ProtocolError, "HTTP 503"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/status/" + std::to_string(c.status);
    const std::string body = c.status == 204 ? "" : "{\"state\":\"x\"}";
    server.Route("GET", path, [c, body](const LoopbackRequest&) { return LoopbackReply{c.status, body}; });
    const HttpResponse res = Run(Get(path));
    EXPECT_EQ(res.result, c.result);
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.error.rfind(c.error, 0), 0u) << res.error;
    EXPECT_EQ(res.body, body);
  }
}

TEST_F(CurlHttpClientTest, RedirectsAreFollowedUpToTheLimit) {
  server.AddRedirectChain();
  struct Case {
    int hops, limit;
    HttpResult result;
  } cases[] = {
      {0, 0, HttpResult::Success},       {1, 0, HttpResult::ProtocolError}, {5, 5, HttpResult::Success},
      {6, 5, HttpResult::ProtocolError}, {32, 32, HttpResult::Success},     {33, 32, HttpResult::ProtocolError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hops) + " hops, limit " + std::to_string(c.limit));
    HttpRequest r = Get("/hop/" + std::to_string(c.hops));
    r.maxRedirects = c.limit;
    const HttpResponse res = Run(r);
    EXPECT_EQ(res.result, c.result);
    if (c.result == HttpResult::Success) {
      EXPECT_EQ(res.body, "arrived");
      EXPECT_EQ(res.redirects, c.hops);
      EXPECT_EQ(res.finalUrl, server.Url("/hop/0"));
    } else {
      EXPECT_NE(res.error.find("Redirect limit exceeded"), std::string::npos) << res.error;
      EXPECT_EQ(res.status, 302);
      EXPECT_EQ(res.redirects, c.limit);
    }
  }
}

TEST_F(CurlHttpClientTest, RedirectKeepsOrDropsThePostBodyAsBrowsersDo) {
  server.Route("*", "/to", [](const LoopbackRequest& r) { return LoopbackReply{200, r.method + ":" + r.body}; });
  for (int code : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(code);
    const std::string from = "/from" + std::to_string(code);
    server.Route("*", from, [code](const LoopbackRequest&) {
      return LoopbackReply{code, "", "text/plain", {{"Location", "/to"}}};
    });
    HttpRequest r;
    r.url = server.Url(from);
    r.method = "POST";
    r.body = "{\"a\":1}";
    const HttpResponse res = Run(r);
    ASSERT_EQ(res.result, HttpResult::Success);
    EXPECT_EQ(res.body, code >= 307 ? "POST:{\"a\":1}" : "GET:");
  }
}

TEST_F(CurlHttpClientTest, RefusedRedirectIsNeverRequested) {
  server.Route("GET", "/away", [](const LoopbackRequest&) {
    return LoopbackReply{302, "", "text/plain", {{"Location", "/secret"}}};
  });
  server.Route("GET", "/secret", [](const LoopbackRequest&) { return LoopbackReply{200, "leak"}; });
  HttpRequest r = Get("/away");
  std::string asked;
  r.redirectCheck = [&asked](const std::string& next) {
    asked = next;
    return std::string("not there");
  };
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::ConnectionError);
  EXPECT_EQ(res.error, "not there");
  EXPECT_EQ(asked, server.Url("/secret"));
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(CurlHttpClientTest, UnreachablePortIsAConnectionErrorWithoutStatus) {
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::ConnectionError);
  EXPECT_EQ(res.status, 0);
  EXPECT_FALSE(res.error.empty());
}

TEST_F(CurlHttpClientTest, ServerThatNeverAnswersEndsAtTheOverallTimeout) {
  RawSocketServer silent;
  HttpRequest r;
  r.url = silent.Origin() + "/slow";
  r.connectTimeout = 5;
  r.timeout = 0.3;
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::ConnectionError);
  EXPECT_NE(res.error.find("timed out"), std::string::npos) << res.error;
  EXPECT_EQ(silent.Accepted(), 1u);
}

TEST_F(CurlHttpClientTest, HandshakeThatNeverCompletesEndsAtTheConnectTimeout) {
  StalledListener stalled;
  HttpRequest r;
  r.url = stalled.Origin() + "/";
  r.connectTimeout = 0.3;
  r.timeout = 60;
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::ConnectionError);
  EXPECT_EQ(res.status, 0);
  EXPECT_NE(res.error.find("after 3"), std::string::npos) << res.error;  // the connect limit, not the overall one
}

TEST_F(CurlHttpClientTest, OversizedReplyIsADataError) {
  server.Route("GET", "/big", [](const LoopbackRequest&) { return LoopbackReply{200, std::string(100000, 'b')}; });
  HttpRequest r = Get("/big");
  r.maxBodyBytes = 1000;
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::DataProcessingError);
  EXPECT_NE(res.error.find("larger than 1000"), std::string::npos);
}

TEST_F(CurlHttpClientTest, ProbeWithoutBodyStillSucceeds) {
  server.Route("GET", "/page", [](const LoopbackRequest&) { return LoopbackReply{200, std::string(5000, 'p')}; });
  HttpRequest r = Get("/page");
  r.keepBody = false;
  r.maxBodyBytes = 10;
  const HttpResponse res = Run(r);
  EXPECT_EQ(res.result, HttpResult::Success);
  EXPECT_TRUE(res.body.empty());
}

TEST_F(CurlHttpClientTest, NothingCompletesInsideSendEvenABadAddress) {
  for (const char* url : {"", "ftp://127.0.0.1/x", "not a url"}) {
    SCOPED_TRACE(url);
    HttpRequest r;
    r.url = url;
    HttpTransfer t = client.Send(r);
    EXPECT_FALSE(t.Done());
    ASSERT_TRUE(PollUntilDone(t));
    EXPECT_EQ(t.Response().result, HttpResult::ConnectionError);
    EXPECT_FALSE(t.Response().error.empty());
  }
}

TEST_F(CurlHttpClientTest, DroppedHandleLeavesTheClientAtOnce) {
  RawSocketServer silent;
  HttpRequest r;
  r.url = silent.Origin() + "/never";
  {
    HttpTransfer t = client.Send(r);
    for (int i = 0; i < 20 && silent.Accepted() == 0; ++i) {
      client.Poll();
      client.WaitForActivity(0.01);
    }
    EXPECT_EQ(client.InFlight(), 1u);
  }
  EXPECT_EQ(client.InFlight(), 0u);
  client.Poll();
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(CurlHttpClientTest, ClosingTheClientEndsTransfersStillInFlight) {
  RawSocketServer silent;
  HttpTransfer t;
  {
    CurlHttpClient shortLived;
    HttpRequest r;
    r.url = silent.Origin() + "/never";
    t = shortLived.Send(r);
    shortLived.Poll();
  }
  ASSERT_TRUE(t.Done());
  EXPECT_EQ(t.Response().result, HttpResult::ConnectionError);
  EXPECT_EQ(t.Response().error, "HTTP client closed");
}

TEST_F(CurlHttpClientTest, BurstToOneHostSharesAFewConnectionsAndEveryRequestStillEnds) {
  RawSocketServer silent;
  std::vector<HttpTransfer> all;
  for (int i = 0; i < 20; ++i) {
    HttpRequest r;
    r.url = silent.Origin() + "/q" + std::to_string(i);
    r.timeout = 1.0;  // counts from Send, also for requests still waiting for a connection
    all.push_back(client.Send(r));
  }
  // Before the time-outs free any connection, the burst holds only the capped number open.
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
  while (std::chrono::steady_clock::now() < settle) {
    client.Poll();
    client.WaitForActivity(0.01);
  }
  EXPECT_LE(silent.Accepted(), static_cast<size_t>(CurlHttpClient::kDefaultConnectionsPerHost));
  EXPECT_GE(silent.Accepted(), 1u);
  EXPECT_EQ(client.InFlight(), 20u);
  for (auto& t : all) {
    ASSERT_TRUE(PollUntilDone(t));
    EXPECT_EQ(t.Response().result, HttpResult::ConnectionError);
  }
}

TEST_F(CurlHttpClientTest, ManyConcurrentTransfersEachGetTheirOwnReply) {
  server.Route("GET", "/n", [](const LoopbackRequest&) { return LoopbackReply{200, "n"}; });
  for (int i = 0; i < 60; ++i)
    server.Route("GET", "/n" + std::to_string(i), [i](const LoopbackRequest&) {
      return LoopbackReply{200, "reply " + std::to_string(i)};
    });
  std::vector<HttpTransfer> all;
  for (int i = 0; i < 60; ++i) all.push_back(client.Send(Get("/n" + std::to_string(i))));
  EXPECT_EQ(client.InFlight(), 60u);
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(PollUntilDone(all[i]));
    EXPECT_EQ(all[i].Response().body, "reply " + std::to_string(i));
  }
  EXPECT_EQ(client.InFlight(), 0u);
}

}  // namespace
}  // namespace platform
