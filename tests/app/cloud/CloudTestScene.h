#pragma once
// A scene wired as the runtime wires it (settings, the real HTTP client polled each frame) with one object whose
// component starts the cloud routines and collects what its handler receives.
#include <memory>
#include <string>
#include <vector>

#include "app/cloud/CloudFunRequest.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"

namespace cloudtest {

class Caller : public engine::Component {
 public:
  std::vector<std::string> replies;
  CloudFunRequest::CallBack Handler() {
    return [this](const std::string& data) { replies.push_back(data); };
  }
};

struct CloudTestScene {
  CloudTestScene() {
    log.Capture();
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    scene->AddFrameHook([this] { http.Poll(); });
    caller = &scene->CreateObject("Caller").AddComponent<Caller>();
    scene->Tick(0.01);
  }
  ~CloudTestScene() { scene.reset(); }

  void Call(const std::string& url, const std::string& json) {
    caller->StartRoutine(CloudFunRequest::CallCloudFunction(url, json, caller->Handler()));
  }
  void Download(const std::string& url) { caller->StartRoutine(CloudFunRequest::DownloadJson(url, caller->Handler())); }
  // Ticks until n replies have arrived (false if the wall-clock safety limit ran out first).
  bool WaitReplies(size_t n) {
    return platform::testing::TickUntil(*scene, [&] { return caller->replies.size() >= n; });
  }
  std::vector<std::string>& Replies() { return caller->replies; }
  bool LogHas(engine::LogLevel level, const std::string& fragment) const {
    for (const auto& e : log.Captured())
      if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  std::string AllLog() const {
    std::string all;
    for (const auto& e : log.Captured()) all += e.text + "\n";
    return all;
  }

  engine::Log log;
  Settings settings{log};
  platform::CurlHttpClient http;
  std::unique_ptr<engine::Scene> scene;
  Caller* caller = nullptr;
};

}  // namespace cloudtest
