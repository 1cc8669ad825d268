#pragma once
// A headless scene with every template of the app, the simulated device, in-memory preferences, a scripted
// backend and a fake secret store, driven like a user: pointer presses at a control's centre and key strokes,
// through the engine's input injection. Nothing here calls a screen's handlers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceLink.h"
#include "app/device/DeviceSingletons.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "app/registry/AppTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEventSystem.h"
#include "platform/http/FakeHttpClient.h"
#include "platform/secret/FakeSecretStore.h"
#include "render/SceneRenderer.h"
#include "app/LiveObjects.h"

class AppWorld : public ::testing::Test {
 public:
  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    UI_Language::SelectChinese();
    log.Capture();
    settings.Set("device", "sim");
    settings.Set("simSeed", "7");
    settings.Set("staticOrigin", "http://127.0.0.1:9");
    settings.Set("cloudOrigin", "http://127.0.0.1:9");
    http.SetResponder([this](const platform::HttpRequest& r) -> std::optional<platform::HttpResponse> {
      if (r.url.find("Brevantix_Android.json") != std::string::npos)
        return manifest.empty() ? std::nullopt : std::optional(platform::FakeHttpClient::Ok(manifest));
      for (const auto& [path, body] : replies)
        if (r.url.size() >= path.size() && r.url.compare(r.url.size() - path.size(), path.size(), path) == 0)
          return platform::FakeHttpClient::Ok(body);
      return std::nullopt;
    });
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    scene->SetScreenSize(1280, 720);
    scene->services().Set<Settings>(&settings);
    scene->services().Set<platform::HttpClient>(&http);
    scene->services().Set<platform::SecretStore>(&secrets);
    scene->AddFrameHook([this] { http.Poll(); });
    RegisterAppTemplates(scene->templates());
    InstallLink();
    screens = &scene->CreateObject("Screens");
  }
  // The simulated device by default.
  virtual void InstallLink() { DeviceLink::Ensure(*scene); }
  void TearDown() override {
    scene.reset();
    DeviceSingletons::Reset();
    UI_Language::SelectChinese();
  }

  engine::GameObject* Open(const std::string& name) {
    engine::GameObject* o = scene->Instantiate(name, screens);
    Tick(3);
    return o;
  }
  void Tick(int frames = 1, double dt = 0.02) {
    for (int i = 0; i < frames; ++i) scene->Tick(dt);
  }
  void Seconds(double s) { Tick(static_cast<int>(s / 0.02 + 0.5)); }

  // The live, shown object of that name drawn last (the one on top), or nullptr.
  engine::GameObject* Shown(const std::string& name) {
    engine::GameObject* found = nullptr;
    for (engine::GameObject* o : scene->ui().DrawOrder())
      if (o->name == name && !o->IsDestroying()) found = o;
    return found;
  }
  // The pixel at the centre of the object's rectangle.
  engine::Vec2 CentreOf(engine::GameObject& o) {
    const auto* rt = o.GetComponent<engine::RectTransform>();
    const auto* canvas = o.GetComponentInParent<engine::Canvas>();
    const engine::Vec2 c = rt->GetRect().Center();
    const float k = canvas ? canvas->ScaleFactor() : 1.f;
    return {c.x * k, static_cast<float>(scene->ScreenHeight()) - c.y * k};
  }
  void PressAt(engine::Vec2 px) {
    scene->InjectPointer({engine::PointerEvent::Type::Move, px.x, px.y, 0});
    scene->InjectPointer({engine::PointerEvent::Type::Down, px.x, px.y, 0});
    Tick();
    scene->InjectPointer({engine::PointerEvent::Type::Up, px.x, px.y, 0});
    Tick(2);
  }
  // Presses the shown object of that name where a user would see it; fails the test when there is none.
  void Press(const std::string& name) {
    engine::GameObject* o = Shown(name);
    ASSERT_NE(o, nullptr) << "nothing named " << name << " is shown";
    PressAt(CentreOf(*o));
  }
  void Key(const std::string& key) {
    scene->InjectKey({key, true});
    Tick();
    scene->InjectKey({key, false});
    Tick(2);
  }
  void Type(const std::string& text) {
    scene->InjectText(text);
    Tick();
  }
  // The name of the control that has the keyboard focus ("" for none).
  std::string Focused() {
    auto* s = scene->ui().KeyboardFocus();
    return s ? s->gameObject().name : "";
  }
  template <class T>
  T* Live() {
    return testworld::FirstLive<T>(*scene);
  }
  template <class T>
  size_t Count() {
    return testworld::CountLive<T>(*scene);
  }
  BleDevice& Slot(int n) {
    return n == 2 ? BleDeviceControll::GetInstance().decice_2 : BleDeviceControll::GetInstance().decice_1;
  }
  // Pretends slot n is connected to a device of this mode, without the link.
  void ScriptSlot(int n, const std::string& mode, const std::string& address = "") {
    BleDevice& d = Slot(n);
    d.State = E_BleDeviceState::Connected;
    d.dataMode.gameMode = mode;
    d.device = std::make_shared<DeviceFound>(
        DeviceFound{"VormekScripted", address.empty() ? (n == 2 ? "AA:BB:CC:DD:EE:02" : "AA:BB:CC:DD:EE:01") : address});
  }

  // Draws the screen to <build>/captures/newuser/<name>.png for people to look at; false when it could not.
  bool Picture(const std::string& name) {
    const char* bin = std::getenv("BX_BINARY_DIR");
    const std::filesystem::path dir =
        std::filesystem::path(bin && *bin ? bin : std::filesystem::temp_directory_path().string()) / "captures" /
        "newuser";
    std::filesystem::create_directories(dir);
    Tick(2);
    return renderer.WritePng(*scene, (dir / (name + ".png")).string());
  }

  std::string manifest;
  // Backend answers by the path the request ends in ("/gameLogIn"); other requests get no answer.
  std::map<std::string, std::string> replies;
  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  engine::RecordingShell shell;
  platform::FakeHttpClient http;
  platform::FakeSecretStore secrets;
  render::SceneRenderer renderer;
  std::unique_ptr<engine::Scene> scene;
  engine::GameObject* screens = nullptr;
};
