#include "app/framework/score/SimConnectBootstrap.h"

#include <functional>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceBootstrap.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "app/language/UI_Language.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"
#include "engine/Template.h"

// Missing settings count as "sim", the same default as a missing "device" entry. Any other device
// value returns false, whatever the state of slot 1.
bool SimConnectBootstrap::Needed(engine::Scene& scene) {
  const auto* settings = scene.services().Get<Settings>();
  const std::string device = settings ? settings->Get("device", "sim") : "sim";
  return device == "sim" && BleDeviceControll::GetInstance().decice_1.State != E_BleDeviceState::Connected;
}

void SimConnectBootstrap::Build(engine::GameObject& root, std::string gameTemplate) {
  uib::Canvas(root);
  uib::Panel(root, "Background", engine::Color::Rgb(24, 30, 44));
  auto& boot = root.AddComponent<SimConnectBootstrap>();
  boot.gameTemplate = std::move(gameTemplate);
  boot.statusText = &uib::Label(root, "Status", UI_Language::SimConnecting, uib::kCenter,
                                {0, 0}, {1100, 60}, 30, engine::Color::Rgb(230, 236, 250));
}

void SimConnectBootstrap::Register(engine::TemplateRegistry& registry, const std::string& name,
                                   std::function<void(engine::GameObject&)> builder) {
  // The check sits inside the stored builder, so it runs each time the screen is built and not
  // once at registration. The name is captured by value because the builder outlives this call.
  registry.Register(name, [name, builder = std::move(builder)](engine::GameObject& root) {
    if (Needed(root.scene())) {
      Build(root, name);
      return;
    }
    builder(root);
  });
}

void SimConnectBootstrap::Start() { StartRoutine(Connect()); }

void SimConnectBootstrap::Status(const std::string& text) {
  if (statusText) statusText->text = text;
}

engine::Routine SimConnectBootstrap::Connect() {
  engine::Scene& s = scene();
  // The device side knows how to bring up the link and connect slot 1; this screen only waits and says so.
  auto& boot = gameObject().AddComponent<DeviceBootstrap>();
  // One deadline covers both phases: 10 + 5 = 15 seconds of scene time from here.
  const double readyBy = s.time().time + kConnectTimeout + kModeTimeout;
  std::function<bool()> readyOrLate = [&] { return boot.Ready() || s.time().time > readyBy; };
  co_await engine::WaitUntil(readyOrLate);
  BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
  // Readiness decides, not the clock, so a device that becomes ready just as the deadline passes
  // still starts the game. On failure the routine ends without another attempt.
  if (!boot.Ready()) {
    failed_ = true;
    log().Error("the simulated device did not connect in slot 1 (state " + slot.State + ")");
    Status(UI_Language::SimNotConnected);
    s.shell().Report(gameTemplate + ": the simulated device did not connect; the game was not started");
    co_return;
  }
  log().Info("slot 1 connected to the simulated device, mode \"" + slot.dataMode.gameMode + "\"");
  // Kept as the last step, because this routine belongs to the object being replaced.
  Prefab_Manage::SwitchObject(&gameObject(), s.templates().Get(gameTemplate));
}
