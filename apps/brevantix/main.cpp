// The desktop app: one window running the scene with the renderer, sound and (by default) the simulated device.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>

#include "app/framework/score/PlayUpload.h"
#include "apps/common/Runtime.h"
#include "brevantix/Version.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/webview/WebViewModule.h"

namespace {
// Opened when --scene is not given: the start-up flow (the demo only by --scene demo).
constexpr const char* kStartScenes[] = {"start"};
}  // namespace

int main(int argc, char** argv) {
  const auto startedAt = std::chrono::steady_clock::now();
  CLI::App cli{"brevantix: exercise games and records for Bluetooth LE training devices"};
  std::string sceneName, size = "1280x720", captureFile;
  bool fullscreen = false, timeFirstFrame = false, listScenes = false;
  int captureFrames = 3;
  cli.add_option("--scene", sceneName, "Template to open as the first screen (see --list-scenes)");
  cli.add_flag("--fullscreen", fullscreen, "Start full screen (F11 toggles)");
  cli.add_option("--size", size, "Window size in pixels, WxH")
      ->check(CLI::Validator(
          [](std::string& s) {
            return std::regex_match(s, std::regex(R"(([1-9][0-9]{1,4})x([1-9][0-9]{1,4}))")) ? std::string()
                                                                                             : "expected WxH, e.g. 1280x720";
          },
          "WxH"))
      ->capture_default_str();
  cli.add_option("--capture", captureFile, "Write a PNG of the window after the first frames, then exit");
  cli.add_option("--capture-frames", captureFrames, "Frames painted before --capture writes")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cli.add_flag("--time-first-frame", timeFirstFrame, "Print the time from start to the first painted frame");
  cli.add_flag("--list-scenes", listScenes, "Print the scenes that can be opened and exit");
  double statsAfter = 0;
  cli.add_option("--frame-stats", statsAfter,
                 "Run this many seconds, print frames painted and presented and the CPU time per frame, then exit")
      ->check(CLI::PositiveNumber);
  RuntimeOptions options;
  AddRuntimeOptions(cli, options);
  cli.set_version_flag("--version", std::string("brevantix ") + BX_VERSION);
  CLI11_PARSE(cli, argc, argv);

  platform::DesktopOptions desktop;
  desktop.fullscreen = fullscreen;
  desktop.width = std::stoi(size.substr(0, size.find('x')));
  desktop.height = std::stoi(size.substr(size.find('x') + 1));
  platform::DesktopShell shell(desktop);
  platform::SdlAudioBackend audio;
  // Made before the runtime, so it outlives the scene's views.
  engine::Log* webLog = nullptr;
  // WebKit is loaded with the first web view, not at start-up.
  platform::webview::WebViewModule webViews(shell, [&webLog](bool error, const std::string& text) {
    if (webLog) error ? webLog->Error(text) : webLog->Info(text);
  });
  Runtime rt(options, shell, &audio);
  shell.SetLog(rt.log);
  webLog = &rt.log;
  if (!rt.started) return 2;  // a refused setting, already reported
  if (listScenes) {
    for (auto& n : rt.scene->templates().Names()) std::cout << n << "\n";
    return 0;
  }
  if (sceneName.empty())
    for (const char* s : kStartScenes)
      if (rt.scene->templates().Has(s)) {
        sceneName = s;
        break;
      }
  if (!platform::DesktopShell::DisplayAvailable()) {
    rt.log.Error("no display to open a window on: set DISPLAY (or WAYLAND_DISPLAY), or run under xvfb-run");
    return 3;
  }
  // Sound off is kept in the settings ("sound"); unopened audio is silence.
  if (rt.settings.GetBool("sound", true)) audio.OpenOnFirstPlay(rt.log);
  else rt.log.Info("sound is off (setting \"sound\")");
  rt.scene->services().Set<platform::webview::WebViewHost>(&webViews);
  rt.scene->AddFrameHook([&webViews] { webViews.Poll(); });
  rt.scene->SetScreenSize(desktop.width, desktop.height);
  if (!rt.OpenScene(sceneName)) return 2;

  int exitStatus = 0;
  // CPU time of the whole process (all threads), for --frame-stats.
  auto cpuMs = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
  };
  struct Mark {
    std::chrono::steady_clock::time_point at;
    double cpu = 0, render = 0;
    int64_t ticked = 0, painted = 0, presented = 0;
  };
  std::optional<Mark> statsFrom;
  shell.OnFrame([&](int64_t frame) {
    // Measured from the 30th frame on, once start-up is over.
    if (statsAfter > 0 && frame == 30)
      statsFrom = Mark{std::chrono::steady_clock::now(), cpuMs(), shell.RenderCpuSeconds() * 1e3, frame,
                       shell.FramesPainted(), shell.FramesPresented()};
    if (statsFrom && std::chrono::duration<double>(std::chrono::steady_clock::now() - statsFrom->at).count() >= statsAfter) {
      const double cpu = cpuMs() - statsFrom->cpu;
      const double render = shell.RenderCpuSeconds() * 1e3 - statsFrom->render;
      const int64_t ticked = frame - statsFrom->ticked, painted = shell.FramesPainted() - statsFrom->painted,
                    presented = shell.FramesPresented() - statsFrom->presented;
      std::printf("frame stats: %lld ticked, %lld painted, %lld presented in %.1f s, CPU %.1f ms: %.2f ms per painted "
                  "frame, %.2f ms per presented frame, %.2f ms of it in the renderer per painted frame (GTK renderer: "
                  "%s)\n",
                  static_cast<long long>(ticked), static_cast<long long>(painted), static_cast<long long>(presented),
                  statsAfter, cpu,
                  painted ? cpu / painted : 0.0, presented ? cpu / presented : 0.0, painted ? render / painted : 0.0,
                  shell.GskRenderer().c_str());
      std::fflush(stdout);
      statsFrom.reset();
      statsAfter = 0;
      shell.Quit();
    }
    if (frame == 1 && timeFirstFrame) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt).count();
      std::printf("first frame painted after %.1f ms\n", ms);
      std::fflush(stdout);
    }
    if (!captureFile.empty() && frame == captureFrames) {
      if (shell.CaptureScreen(captureFile)) {
        std::printf("capture: wrote %s (%dx%d)\n", captureFile.c_str(), rt.scene->ScreenWidth(),
                    rt.scene->ScreenHeight());
      } else {
        exitStatus = 1;
      }
      shell.Quit();
    }
  });
  const int status = shell.Run(*rt.scene);
  // Also after SIGTERM or SIGINT: a play under way goes into the outbox, and the preferences are on disk,
  // before the scene and its outbox go down.
  score::KeepPlaysOnQuit(*rt.scene);
  rt.prefs->Save();
  return exitStatus != 0 ? exitStatus : status;
}
