#include "app/web/WebTest.h"

#include <charconv>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/http/HttpClient.h"

engine::Routine WebTest::CheckLink(std::string url, std::function<void(const std::string&)> outFun, float timeout) {
  // The routine may run on another component than this one; only the scene is sure to outlive it.
  engine::Scene& scene = this->scene();
  engine::Log& log = scene.log();
  countFlag = true;

  auto* client = scene.services().Get<platform::HttpClient>();
  platform::HttpTransfer transfer;
  if (client) {
    platform::HttpRequest request;
    request.url = url;
    request.headers = {{"User-Agent", kUserAgent}};
    request.maxRedirects = kMaxRedirects;
    request.keepBody = false;
    transfer = client->Send(std::move(request));
  }

  // Woken by the transfer's completion or by the time limit, whichever comes first.
  engine::Signal finished;
  if (client) {
    transfer.OnDone(finished.Completer());
    // Frame time counts from the start of the starting frame up to the end of the frame before the check.
    const double origin = scene.time().time - scene.time().deltaTime;
    auto doneOrLate = [&finished, &scene, origin, timeout] {
      const engine::Time& t = scene.time();
      return finished.Completed() || t.time - t.deltaTime - origin + 1e-9 >= timeout;
    };
    co_await engine::WaitUntil(doneOrLate);
  }

  std::string word;
  if (!client || transfer.Done()) {
    const platform::HttpResponse& r = transfer.Response();
    if (client && r.result == platform::HttpResult::Success) {
      log.Info("链接可用: " + url);
      word = "ok";
    } else {
      const std::string error = client ? r.error : "no HTTP client in this scene";
      log.Error("链接不可用: " + url + " - 错误: " + error + " (状态码: " + std::to_string(r.status) + ")");
      word = "fail";
    }
  } else {
    log.Error("链接请求超时: " + url);
    word = "timeout";
  }
  transfer = {};  // a request still in flight is given up, so no late reply reaches anyone
  if (outFun) outFun(word);
}

void WebTest::OnCheck(const std::string& data) {
  log().Info(data);
  log().Info("time:" + FloatText(time_c));
  countFlag = false;
}

void WebTest::Update() {
  if (countFlag) time_c += time().deltaTime;
}

std::string WebTest::FloatText(float value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
