/*
 * Lets a test drive the account screens against a live server and look at the outcome from both
 * ends. A Backend comes first, since its constructor finds the port that Origin() reports; an
 * AccountScene is then built with that origin and opens screens by template name. The server
 * answers on its own threads, while the scene moves only when it is ticked. Server-side results
 * are read from the mail files or through State, client-side ones from components, the status text
 * and the captured log.
 */
#pragma once
// The reference backend in this process on a free loopback port, and a scene wired as the runtime wires it
// (settings pointing at that backend, the real HTTP client, preferences in memory, a credential-store double),
// with the account screens registered and markers standing in for the menus they open.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "app/account/AccountTemplates.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/ui/Graphic.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "platform/secret/FakeSecretStore.h"
#include "server/Clock.h"
#include "server/CloudServer.h"
#include "server/CloudService.h"
#include "server/OutboxMailer.h"
#include "server/ServerLog.h"
#include "server/SqliteStorage.h"

namespace accounttest {

// The markers have no behaviour; finding one with AccountScene::Find shows that the menu's
// template was instantiated.
class ModeSlectMarker : public engine::Component {};
class SportSlectMarker : public engine::Component {};

struct Backend {
  explicit Backend(server::ServiceSettings settings) {
    namespace fs = std::filesystem;
    // The random suffix keeps backends that run side by side from sharing a database or a mail
    // folder.
    dir = fs::temp_directory_path() / ("bx-account-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    storage = std::make_unique<server::SqliteStorage>((dir / "cloud.db").string());
    mailer = std::make_unique<server::OutboxMailer>(dir / "mail", "test@localhost");
    service = std::make_unique<server::CloudService>(*storage, *mailer, clock, serverLog.Log(), settings);
    server::ServerSettings ss;
    ss.port = 0;
    ss.threads = 2;
    ss.accessLog = false;
    http = std::make_unique<server::CloudServer>(*service, serverLog.Log(), ss);
    // Binding happens before the thread starts, so the port is known and Origin() usable once the
    // constructor returns.
    port = http->Bind();
    listener = std::thread([this] { http->Listen(); });
  }
  ~Backend() {
    // Listen has to return before the join can finish, hence Stop first. The objects then go in
    // reverse order of construction, each before the ones it was built on, and the folder is
    // removed after the storage has let go of its file.
    http->Stop();
    if (listener.joinable()) listener.join();
    http.reset();
    service.reset();
    storage.reset();
    // With an error code, a failed clean-up does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static server::ServiceSettings Fast() {
    server::ServiceSettings s;
    s.argon2 = server::Argon2Params::Fast();
    s.WithoutRateLimits();
    return s;
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port); }
  // The code in the newest mail of the outbox, and the address it went to ("" when none).
  std::string LatestMail() const {
    std::filesystem::path newest;
    std::error_code ec;
    // A missing mail folder only sets ec and leaves the loop without entries, so the result is
    // empty. Of files with equal write times, the first one met is kept.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "mail", ec))
      if (e.is_regular_file() &&
          (newest.empty() || std::filesystem::last_write_time(e.path()) > std::filesystem::last_write_time(newest)))
        newest = e.path();
    if (newest.empty()) return {};
    std::ifstream in(newest);
    // The whole text of the file is returned; LatestCode cuts the code out of it.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string LatestCode() const {
    std::smatch m;
    const std::string mail = LatestMail();
    static const std::regex code("reset code is: ([A-Z0-9]+)");
    // Group 1 is the code without the words before it; no mail, or a mail without that phrase,
    // gives an empty string.
    return std::regex_search(mail, m, code) ? m[1].str() : std::string();
  }
  int MailCount() const {
    int n = 0;
    std::error_code ec;
    // Each regular file adds 1 and each subfolder 0.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "mail", ec)) n += e.is_regular_file();
    return n;
  }
  std::string State(const std::string& path, const std::string& body) {
    // Calls the service directly, past HTTP and the listener thread, so a test can check server
    // state without ticking a scene.
    auto reply = service->Handle(path, body, "127.0.0.1");
    return reply.body.value("state", "");
  }

  std::filesystem::path dir;
  server::ManualClock clock;
  server::CapturedLog serverLog;
  std::unique_ptr<server::SqliteStorage> storage;
  std::unique_ptr<server::OutboxMailer> mailer;
  std::unique_ptr<server::CloudService> service;
  std::unique_ptr<server::CloudServer> http;
  std::thread listener;
  int port = -1;
};

struct AccountScene {
  // Preferences and a keyring given from outside outlive this scene, as the files of a restarted app do.
  explicit AccountScene(const std::string& origin, engine::Prefs* keptPrefs = nullptr,
                        platform::SecretStore* keptSecrets = nullptr) {
    // Capturing starts before the scene exists, so LogHas also sees what is logged while it is set
    // up.
    log.Capture();
    settings.Set("cloudOrigin", origin);
    settings.Set("staticOrigin", origin);
    engine::Prefs* p = keptPrefs ? keptPrefs : &prefs;
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, p, nullptr, &shell});
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    scene->services().Set<platform::SecretStore>(keptSecrets ? keptSecrets : &secrets);
    // The client is polled from the frame loop, so a test that waits for a reply must keep
    // ticking.
    scene->AddFrameHook([this] { http.Poll(); });
    auto& reg = scene->templates();
    reg.Register("UIG_ModeSlect", [](engine::GameObject& r) { r.AddComponent<ModeSlectMarker>(); });
    reg.Register("UI_SportSlect", [](engine::GameObject& r) { r.AddComponent<SportSlectMarker>(); });
    account::RegisterTemplates(reg);
  }
  // The scene was given pointers to the other members, so it goes while they are still alive.
  ~AccountScene() { scene.reset(); }

  template <class T>
  T& Open(const std::string& name) {
    // The template must be registered and its object must carry a T, since the component is
    // dereferenced below. One short frame runs before the caller gets it.
    engine::GameObject* o = scene->Instantiate(name);
    scene->Tick(0.01);
    return *o->GetComponent<T>();
  }
  template <class T>
  T* Find() const {
    return scene->FindObjectOfType<T>();
  }
  // Ticks until the status line reads something other than `before` (false when the wall-clock guard ran out).
  bool WaitStatus(engine::Text* status, const std::string& before) {
    return platform::testing::TickUntil(*scene, [&] { return status->text != before; });
  }
  void Run(double seconds) {
    // Time passes in whole steps of 0.05, so the end may be overshot: Run(0.12) ticks at 0, 0.05
    // and 0.10 and advances the scene by 0.15. Zero or less does not tick.
    for (double t = 0; t < seconds; t += 0.05) scene->Tick(0.05);
  }
  bool LogHas(const std::string& fragment) const {
    for (const auto& e : log.Captured())
      if (e.text.find(fragment) != std::string::npos) return true;
    return false;
  }

  // Declared first because the preferences and settings below are constructed from it.
  engine::Log log;
  engine::Prefs prefs{log};
  engine::RecordingShell shell;
  Settings settings{log};
  platform::CurlHttpClient http;
  platform::FakeSecretStore secrets;
  std::unique_ptr<engine::Scene> scene;
};

}  // namespace accounttest
