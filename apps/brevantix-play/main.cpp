// Headless runner: steps a scene on the simulated clock and prints a one-line summary.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>

#include "RoadBackend.h"
#include "app/cadence/CD_SportMain.h"
#include "app/framework/score/GameEndPanel.h"
#include "app/history/HistoryExport.h"
#include "app/history/PlayHistory.h"
#include "app/menus/RoadScene.h"
#include "app/records/DateFun.h"
#include "app/records/RecordsCalendar.h"
#include "app/upload/UploadOutboxAgent.h"
#include "app/web/WebTest.h"
#include "apps/common/Runtime.h"
#include "brevantix/Version.h"
#include "engine/GameObject.h"
#include "engine/RecordingShell.h"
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

// "YYYY-MM-DD" as a local day; false when it is not a date.
bool LocalDay(const std::string& text, date::local_days& day) {
  // Exactly four, two and two digits: the date library alone also takes "27-1-1" as the year 27.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  std::istringstream in(text);
  date::year_month_day ymd{};
  in >> date::parse("%F", ymd);
  if (in.fail() || in.peek() != std::char_traits<char>::eof() || !ymd.ok()) return false;
  day = date::local_days{ymd};
  return true;
}

// Writes the history's plays from the first instant of `from` to the last of `to` (local days; open ends
// when empty) to folder, one line per file and a last line that counts them.
int RunExport(Runtime& rt, const std::string& folder, const std::string& formatWord, const std::string& from,
              const std::string& to) {
  const auto format = history::ParseExportFormat(formatWord);
  if (!format) {
    std::cerr << "--format must be fit, tcx or csv, not '" << formatWord << "'" << std::endl;
    return 2;
  }
  const date::time_zone& zone = RecordsCalendar::Of(*rt.scene).Zone();
  int64_t fromMs = INT64_MIN, toMs = INT64_MAX;
  date::local_days day;
  if (!from.empty()) {
    if (!LocalDay(from, day)) return std::cerr << "--from: not a date (YYYY-MM-DD): " << from << std::endl, 2;
    fromMs = DateFun::LocalMidnightMs(zone, day);
  }
  if (!to.empty()) {
    if (!LocalDay(to, day)) return std::cerr << "--to: not a date (YYYY-MM-DD): " << to << std::endl, 2;
    toMs = DateFun::LocalMidnightMs(zone, day + date::days{1}) - 1;
  }
  if (fromMs > toMs) return std::cerr << "--from is after --to" << std::endl, 2;
  const auto result = history::ExportHistory(*rt.history, fromMs, toMs, folder, *format);
  for (const auto& f : result.files) std::cout << f.string() << "\n";
  for (const auto& e : result.errors) std::cerr << "export: " << e << "\n";
  std::cout << "exported " << result.plays << " play(s) to " << folder << std::endl;
  return result.Ok() ? 0 : 1;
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
// Presses the exit of an end-of-game panel whose guard time has passed, as a user would; true once pressed.
bool LeavePanel(engine::Scene& scene) {
  for (auto* panel : scene.FindObjectsOfType<GameEndPanel>()) {
    if (panel->gameObject().IsDestroying() || panel->IsUploadPending() || panel->t < panel->GuardTime()) continue;
    if (panel->exitButton && panel->exitButton->Click()) return true;
    if (!panel->exitButton) {
      panel->OnExit();
      return true;
    }
  }
  return false;
}

// Keeps the scene running on the wall clock until the outbox is empty or `seconds` have passed, so what the
// run left waiting goes through the real upload path; returns how many are still waiting.
size_t Drain(Runtime& rt, double seconds) {
  engine::Scene& scene = *rt.scene;
  UploadOutboxAgent& agent = UploadOutboxAgent::Ensure(scene);
  agent.FlushWaiting();
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (agent.Outbox().Size() == 0 && rt.http->InFlight() == 0) break;
    if (std::chrono::duration<double>(now - start).count() >= seconds) break;
    rt.http->WaitForActivity(0.01);
    const auto after = std::chrono::steady_clock::now();
    scene.Tick(std::chrono::duration<double>(after - last).count());
    last = after;
  }
  agent.Outbox().Reload();
  return agent.Outbox().Size();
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
  std::string exportFolder, exportFormat = "fit", exportFrom, exportTo;
  cli.add_option("--export", exportFolder,
                 "Write this computer's plays to FOLDER (one file per play; for csv plays.csv and one file of "
                 "seconds per play); no scene is run");
  cli.add_option("--format", exportFormat, "Format of --export: fit, tcx or csv")->capture_default_str();
  cli.add_option("--from", exportFrom, "First local day of --export (YYYY-MM-DD)");
  cli.add_option("--to", exportTo, "Last local day of --export (YYYY-MM-DD)");
  bool leavePanel = false;
  cli.add_flag("--leave-panel", leavePanel,
               "Press the end-of-game panel's exit as soon as its guard time allows, which uploads the play");
  double drainSeconds = -1;
  cli.add_option("--drain", drainSeconds,
                 "After the run, keep sending the upload outbox for up to this many real seconds, then print "
                 "'outbox: N waiting' as the last line")
      ->check(CLI::NonNegativeNumber);
  bool resendSetAside = false;
  cli.add_flag("--resend-set-aside", resendSetAside,
               "Move the plays set aside in the outbox's dead-letter file back into the outbox before the run, so "
               "they are sent again (with --drain, at once)");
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
  if (!exportFolder.empty()) return RunExport(rt, exportFolder, exportFormat, exportFrom, exportTo);
  if (resendSetAside) {
    std::string problem;
    const size_t moved = UploadOutboxAgent::Ensure(*rt.scene).ResendSetAside(&problem);
    if (moved) std::printf("set-aside: %zu moved back to the outbox\n", moved);
    else std::printf("set-aside: none moved (%s)\n", problem.c_str());
  }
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
    // A panel waiting for its upload's reply must see it: the simulated clock waits for the backend.
    if (leavePanel) {
      LeavePanel(scene);
      bool pending = false;
      for (auto* panel : scene.FindObjectsOfType<GameEndPanel>()) pending = pending || panel->IsUploadPending();
      if (pending && rt.http->InFlight() > 0) rt.http->WaitForActivity(0.01);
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
  if (drainSeconds >= 0) std::printf("outbox: %zu waiting\n", Drain(rt, drainSeconds));
  std::fflush(stdout);
  return status;
}
