// Headless runner: steps a scene on the simulated clock and prints a one-line summary.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "RoadBackend.h"
#include "app/cadence/CD_SportMain.h"
#include "app/menus/RoadScene.h"
#include "app/web/WebTest.h"
#include "apps/common/Runtime.h"
#include "brevantix/Version.h"
#include "engine/GameObject.h"
#include "engine/Shell.h"
#include "engine/ui/Selectable.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/webview/RecordingWebView.h"
#include "render/SceneRenderer.h"

namespace {
// Reports go to stdout for the user; captures are drawn by the renderer the desktop window uses.
class PlayShell : public engine::RecordingShell {
 public:
  void Report(std::string_view line) override {
    std::cout << line << std::endl;
    RecordingShell::Report(line);
  }
  bool CaptureScreen(const std::string& path) override {
    RecordingShell::CaptureScreen(path);
    if (!scene) return false;
    std::string error;
    if (renderer.WritePng(*scene, path, &error)) return true;
    scene->log().Error("capture: " + error);
    return false;
  }
  engine::Scene* scene = nullptr;
  render::SceneRenderer renderer;
};

// The hand-grip menu's link check on frame time that follows the wall clock; the word is the last line.
int RunLinkCheck(Runtime& rt, const std::string& url, double timeout) {
  engine::Scene& scene = *rt.scene;
  auto& web = scene.CreateObject("WebTest").AddComponent<WebTest>();
  std::string word;
  web.StartRoutine(web.CheckLink(
      url,
      [&](const std::string& w) {
        word = w;
        web.OnCheck(w);
      },
      static_cast<float>(timeout)));
  auto last = std::chrono::steady_clock::now();
  while (word.empty()) {
    rt.http->WaitForActivity(0.01);
    const auto now = std::chrono::steady_clock::now();
    scene.Tick(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  std::cout << word << std::endl;
  return word == "ok" ? 0 : word == "fail" ? 1 : 2;
}

// Presses the running game's end control (the score display's "EndButton", a cadence screen's exit) as a click
// would; false when the screen has none that can be pressed.
bool PressEndControl(engine::Scene& scene) {
  for (auto* button : scene.FindObjectsOfType<engine::Button>())
    if (button->gameObject().name == "EndButton" && !button->gameObject().IsDestroying() && button->Click()) return true;
  for (auto* screen : scene.FindObjectsOfType<CD_SportMain>())
    if (screen->exitButton && !screen->IsDestroying() && screen->exitButton->Click()) return true;
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"brevantix-play: run a Brevantix scene headless on a simulated clock"};
  std::string sceneName = "demo";
  double seconds = 10, dt = 0.01;
  bool listScenes = false;
  RuntimeOptions options;
  cli.add_option("--scene", sceneName, "Template to open as the screen (see --list-scenes)")->capture_default_str();
  cli.add_option("--seconds", seconds, "Simulated seconds to run")->check(CLI::NonNegativeNumber)->capture_default_str();
  cli.add_option("--dt", dt, "Simulated frame time in seconds")->check(CLI::PositiveNumber)->capture_default_str();
  cli.add_flag("--list-scenes", listScenes, "Print the scenes that can be opened and exit");
  std::string captureFile;
  cli.add_option("--capture", captureFile, "Write the last frame of the run as a PNG file");
  std::string checkLink;
  double linkTimeout = 10;
  cli.add_option("--check-link", checkLink,
                 "Probe URL as the video menu does and print ok, fail or timeout as the last line "
                 "(exit code 0, 1 or 2); no scene is run");
  cli.add_option("--timeout", linkTimeout, "Limit of --check-link in seconds")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  double endAfter = -1;
  cli.add_option("--end-after", endAfter,
                 "Press the game's end control after this many simulated seconds, where the game has one")
      ->check(CLI::NonNegativeNumber);
  AddRuntimeOptions(cli, options);
  cli.set_version_flag("--version", std::string("brevantix-play ") + BX_VERSION);
  CLI11_PARSE(cli, argc, argv);

  // The road runs against a backend of its own, with preferences of a new user that go with it.
  const bool road = sceneName == "road";
  std::unique_ptr<RoadBackend> roadBackend;
  if (road) {
    roadBackend = std::make_unique<RoadBackend>();
    if (!roadBackend->Start()) return 2;
    if (options.cloudOrigin.empty()) options.cloudOrigin = roadBackend->Origin();
    if (options.staticOrigin.empty()) options.staticOrigin = roadBackend->Origin();
    if (options.dataDir.empty()) {
      options.dataDir = (roadBackend->Dir() / "app").string();
      // Plays kept by earlier runs must not go to the throwaway backend (and out of the user's outbox).
      options.sets.insert(options.sets.begin(), "outboxFile=" + (roadBackend->Dir() / "outbox.json").string());
    }
    std::cout << "road: brevantix-cloud on " << options.cloudOrigin << std::endl;
  }

  PlayShell shell;
  // Headless: web views record what they are asked (the video screens' summary counts the keys injected).
  // Made before the runtime, so it outlives the scene's views.
  platform::webview::RecordingWebViewHost webViews(&shell);
  Runtime rt(options, shell);
  if (!rt.started) return 2;  // a refused setting, already reported
  shell.scene = rt.scene.get();
  rt.scene->services().Set<platform::webview::WebViewHost>(&webViews);
  rt.scene->AddFrameHook([&webViews] { webViews.Poll(); });
  if (listScenes) {
    for (auto& n : rt.scene->templates().Names()) std::cout << n << "\n";
    return 0;
  }
  if (!checkLink.empty()) return RunLinkCheck(rt, checkLink, linkTimeout);
  if (!rt.OpenScene(sceneName)) return 2;

  engine::Scene& scene = *rt.scene;
  const auto frames = static_cast<int64_t>(seconds / dt + 0.5);
  const auto start = std::chrono::steady_clock::now();
  // A real device answers in wall time, so with one the simulated clock may not run ahead of it.
  const bool realTime = rt.central != nullptr;
  for (int64_t i = 0; i < frames && !shell.quitRequested; ++i) {
    if (realTime) std::this_thread::sleep_until(start + std::chrono::duration<double>(i * dt));
    // The backend answers in wall time; the road's clock waits for it rather than running out meanwhile.
    if (road && rt.http->InFlight() > 0) rt.http->WaitForActivity(0.01);
    scene.Tick(dt);
    if (endAfter >= 0 && scene.time().time >= endAfter) {
      if (!PressEndControl(scene)) std::printf("end-after: the screen at %.2f s has no end control\n", scene.time().time);
      endAfter = -1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!captureFile.empty()) {
    if (!shell.CaptureScreen(captureFile)) return 1;
    std::printf("capture: wrote %s (%dx%d)\n", captureFile.c_str(), scene.ScreenWidth(), scene.ScreenHeight());
  }
  scene.Broadcast("OnRunEnd");
  int status = 0;
  if (road) {
    auto* driver = scene.FindObjectOfType<menus::RoadDriver>();
    if (!driver || !driver->Finished()) std::cout << "road: not finished within " << seconds << " s" << std::endl;
    status = driver && driver->Finished() && !driver->Failed() ? 0 : 1;
  }
  const auto& t = scene.time();
  // The road's last line is the records' totals.
  if (!road) std::printf("scene %s: %lld frames, %lld fixed steps, %.2f s simulated in %.3f s wall (%.0fx real time), %zu objects\n",
              sceneName.c_str(), static_cast<long long>(t.frameCount), static_cast<long long>(t.fixedStepCount),
              t.time, wall, wall > 0 ? t.time / wall : 0.0, scene.ObjectCount());
  return status;
}
