#pragma once
// The reference backend in this process on a free loopback port, and a scene wired as the runtime wires it
// (settings pointing at that backend, the real HTTP client, preferences in memory, a credential-store double),
// with the account screens registered and markers standing in for the menus they open.
#include <memory>
#include <string>

#include "app/account/AccountTemplates.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "engine/ui/Graphic.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/http/testing/SceneLoop.h"
#include "platform/secret/FakeSecretStore.h"
#include "server/testing/LocalBackend.h"

namespace accounttest {

// The markers have no behaviour; finding one with AccountScene::Find shows that the menu's
// template was instantiated.
class ModeSlectMarker : public engine::Component {};
class SportSlectMarker : public engine::Component {};

// The account screens' backend serves no static files: the update check finds no manifest and goes on.
inline server::testing::LocalBackend::Options BackendOptions(
    server::ServiceSettings settings = server::testing::LocalBackend::FastSettings()) {
  server::testing::LocalBackend::Options o;
  o.settings = std::move(settings);
  o.staticFiles = false;
  o.folderPrefix = "bx-account-";
  return o;
}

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
