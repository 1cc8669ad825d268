#include "platform/webview/WebView.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/RecordingShell.h"
#include "platform/webview/LoopbackPageServer.h"
#include "platform/webview/RecordingWebView.h"

namespace {
using platform::webview::RecordingWebView;
using platform::webview::RecordingWebViewHost;

TEST(WebView, RequestsBeforeInitialisationRunInOrderOnceItHasFinished) {
  engine::RecordingShell shell;
  RecordingWebViewHost host(&shell);
  // Scripts are off by default, and the queued one would otherwise fail.
  host.SetJavaScriptEnabled(true);
  auto view = host.Create("v1");
  auto& v = *host.Last();
  std::vector<std::string> results;
  view->Init(false);
  view->OnInitialized([&](platform::webview::WebView& w) {
    results.push_back("ready");
    w.LoadUrl("https://b.example/");
  });
  view->EvaluateJavaScript("1", [&](const platform::webview::ScriptResult& r) { results.push_back(r.ok ? "1 ok" : "1 failed"); });
  view->SetSize(0, 10, 100, 90);
  view->Show(true, 0);
  view->LoadUrl("https://a.example/");
  // The four are the script, the size, the show and the load. Init and the OnInitialized callback
  // are not counted.
  EXPECT_EQ(view->Waiting(), 4u);
  EXPECT_TRUE(shell.nativeViews.empty()) << "nothing placed before the view is ready";
  host.Poll();
  // The callback runs first, as results shows, yet its load of b.example comes last: a request
  // made while the queue is being released joins the end and does not overtake a.example.
  EXPECT_EQ(v.calls, (std::vector<std::string>{"init", "script", "size 0,10,100,90", "show", "load https://a.example/",
                                               "load https://b.example/"}));
  EXPECT_EQ(results, (std::vector<std::string>{"ready", "1 ok"}));
  EXPECT_EQ(view->Waiting(), 0u);
  ASSERT_EQ(shell.nativeViews.count("v1"), 1u);
  EXPECT_EQ(shell.nativeViews["v1"].kind, "webview");
  EXPECT_TRUE(shell.nativeViews["v1"].visible);
  view->EvaluateJavaScript("2");  // ready now: at once
  EXPECT_EQ(v.calls.back(), "script");
}

TEST(WebView, NothingRunsAfterDestroy) {
  engine::RecordingShell shell;
  RecordingWebViewHost host(&shell);
  auto view = host.Create("v");
  bool ready = false;
  view->Init(false);
  view->OnInitialized([&](platform::webview::WebView&) { ready = true; });
  view->SetSize(0, 0, 10, 10);
  // Destroy discards both the waiting size request and the callback. The Poll and LoadUrl that
  // follow leave no trace, so the recorded calls end with "destroy".
  view->Destroy();
  host.Poll();
  view->LoadUrl("https://x.example/");
  EXPECT_FALSE(ready);
  EXPECT_EQ(host.Last()->calls, (std::vector<std::string>{"init", "destroy"}));
  EXPECT_EQ(host.destroyed, 1);
  // Last still answers after Destroy; once the handle is released, the host lists no views.
  view.reset();
  EXPECT_EQ(host.Views().size(), 0u);
}

TEST(WebView, ScriptsFailWithJavaScriptOff) {
  RecordingWebViewHost host;
  auto view = host.Create("v");
  view->Init(false);
  host.Poll();
  std::string error;
  // The view is ready, so the callback runs inside this call and error can be read on the next
  // line without another Poll.
  view->EvaluateJavaScript("1", [&](const platform::webview::ScriptResult& r) { error = r.error; });
  EXPECT_EQ(error, "JavaScript is off");
}

TEST(WebView, OnlyWebAddressesMayLoad) {
  const std::vector<std::pair<std::string, bool>> table{
      {"https://www.tiktok.com/foryou", true}, {"http://127.0.0.1:8080/feed", true}, {"HTTPS://A.B/", true},
      {"about:blank", true},                   {"file:///etc/passwd", false},         {"javascript:alert(1)", false},
      {"data:text/html,x", false},             {"https://", false},                   {"http:///x", false},
      {"https://a b/", false},                 {"", false},                           {"intent://x", false},
  };
  for (const auto& [url, ok] : table) EXPECT_EQ(platform::webview::IsAllowedAddress(url), ok) << url;
  RecordingWebViewHost host;
  auto view = host.Create("v");
  view->Init(false);
  host.Poll();
  view->LoadUrl("file:///etc/passwd");
  // The refusal is recorded in place of a load, and the view's address stays as it was.
  EXPECT_EQ(host.Last()->calls.back(), "refused file:///etc/passwd");
  EXPECT_EQ(host.Last()->url, "");
}

// Sends a request to the server and polls it until the answer is complete; bounded.
std::string Fetch(platform::webview::LoopbackPageServer& server, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
  // Connecting before the server has been polled does not block, because the kernel completes the
  // handshake for a listening socket by itself.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "connect failed";
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  // Each idle round waits 1 ms for data, so a server that never answers costs about two seconds,
  // after which whatever has arrived is returned.
  for (int i = 0; i < 2000; ++i) {
    server.Poll();
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // A result of 0 means the server closed the connection, which marks the end of the reply.
    // Content-Length is not looked at, so a connection kept open would use up all the rounds.
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return reply;
}

TEST(LoopbackPageServer, ServesItsPagesOnLoopbackOnly) {
  platform::webview::LoopbackPageServer server;
  server.SetPage("/feed", "<p>feed</p>");
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  EXPECT_EQ(server.Origin(), "http://127.0.0.1:" + std::to_string(server.Port()));
  // The query is ignored when the page is looked up: "/feed?x=1" finds "/feed". The page is 11
  // bytes long, which both the length header and the tail of the reply must match.
  const std::string ok = Fetch(server, "GET /feed?x=1 HTTP/1.1\r\nHost: a\r\n\r\n");
  EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << ok;
  EXPECT_NE(ok.find("Content-Length: 11\r\n"), std::string::npos);
  EXPECT_EQ(ok.substr(ok.size() - 11), "<p>feed</p>");
  EXPECT_EQ(Fetch(server, "GET /etc/passwd HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 404", 0), 0u);
  EXPECT_EQ(Fetch(server, "POST /feed HTTP/1.1\r\n\r\n").rfind("HTTP/1.1 405", 0), 0u);
  EXPECT_EQ(Fetch(server, "garbage\r\n\r\n").rfind("HTTP/1.1 400", 0), 0u);
  // These 20000 bytes contain no line end, so the request never becomes complete; the server has
  // to answer 400 by size instead of collecting more.
  EXPECT_EQ(Fetch(server, std::string(20000, 'A')).rfind("HTTP/1.1 400", 0), 0u) << "an endless request is cut off";
  // Just the 200 reply counts as served; the four refused requests do not.
  EXPECT_EQ(server.Served(), 1);
}

}  // namespace
