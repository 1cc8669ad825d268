// A grip value that completes a key word, through the feed screen to the keydown script handed to the web view
// (decoder, key table, script text, recording view), against the decoder alone on the same values in the same
// run. The script is evaluated inside that call, so this is the whole in-app latency from squeeze to keydown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceSingletons.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/video/DYKeyMode.h"
#include "app/video/DouYinGrip.h"
#include "app/video/VideoTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "platform/webview/RecordingWebView.h"

namespace {

// One short squeeze: the values of 25 device frames, the last completing ".".
constexpr int kGesture[] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void BM_SqueezeToKeydown(benchmark::State& state) {
  DeviceSingletons::Reset();
  PW_Score::InitAll();
  engine::Log log;
  log.SetMinLevel(engine::LogLevel::Error);
  engine::Prefs prefs(log);
  Settings settings(log);
  settings.Set("device", "scripted");
  settings.Set("videoFeed", "service");
  platform::webview::RecordingWebViewHost host;
  auto scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, nullptr});
  scene->services().Set<Settings>(&settings);
  scene->services().Set<platform::webview::WebViewHost>(&host);
  video::RegisterTemplates(scene->templates());
  auto& slot = BleDeviceControll::GetInstance().decice_1;
  slot.State = E_BleDeviceState::Connected;
  slot.dataMode.gameMode = "HandGrip";
  scene->Instantiate("DouYin");
  host.Poll();
  auto* view = host.Last();
  size_t scripts = 0;
  view->page = [&](const std::string& s) {
    scripts += s.size();
    return platform::webview::ScriptResult{true, "1", ""};
  };

  // Baseline: the decoder alone over the same values.
  using Clock = std::chrono::steady_clock;
  DYKeyMode decoder;
  int words = 0;
  const auto b0 = Clock::now();
  for (int i = 0; i < 200000; ++i)
    for (int v : kGesture) words += decoder.CondrolDouyin(v) != "none";
  const double baseline = std::chrono::duration<double>(Clock::now() - b0).count() / 200000;
  benchmark::DoNotOptimize(words);

  const auto t0 = Clock::now();
  int64_t gestures = 0;
  for (auto _ : state) {
    for (int v : kGesture) slot.dataMode.receiveFun(v);
    ++gestures;
    view->scripts.clear();
    view->calls.clear();
  }
  const double each = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(gestures);
  benchmark::DoNotOptimize(scripts);
  state.counters["us_per_gesture"] = each * 1e6;
  state.counters["decoder_only_us"] = baseline * 1e6;
  state.counters["ratio_vs_decoder"] = baseline > 0 ? each / baseline : 0;
  scene.reset();
  DeviceSingletons::Reset();
}
BENCHMARK(BM_SqueezeToKeydown);

}  // namespace
