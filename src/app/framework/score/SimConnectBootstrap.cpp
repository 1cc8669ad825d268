#include "app/framework/score/SimConnectBootstrap.h"

#include <functional>
#include <memory>

#include "app/device/BleDeviceControll.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleMock.h"
#include "app/device/BleSendData.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Prefab_Manage.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Shell.h"

bool SimConnectBootstrap::Needed(engine::Scene& scene) {
  const auto* settings = scene.GetServices().Get<Settings>();
  const std::string device = settings ? settings->Get("device", "sim") : "sim";
  return device == "sim" && BleDeviceControll::GetInstance().decice_1.State != E_BleDeviceState::Connected;
}

void SimConnectBootstrap::Build(engine::GameObject& root, std::string gameTemplate) {
  uib::MakeCanvas(root);
  uib::Panel(root, "Background", engine::Color::Rgb(24, 30, 44));
  auto& boot = root.AddComponent<SimConnectBootstrap>();
  boot.gameTemplate = std::move(gameTemplate);
  boot.statusText = &uib::Label(root, "Status", "正在连接模拟设备…  Connecting the simulated device…", uib::kCenter,
                                {0, 0}, {1100, 60}, 30, engine::Color::Rgb(230, 236, 250));
}

void SimConnectBootstrap::Start() { StartRoutine(Connect()); }

void SimConnectBootstrap::Status(const std::string& text) {
  if (statusText) statusText->text = text;
}

engine::Routine SimConnectBootstrap::Connect() {
  engine::Scene& s = scene();
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  BleInterfaceMock& mock = BleInterfaceMock::GetInstance();
  if (&ctl.Link() != &mock) {
    log().Info("device link: using the simulated device");
    ctl.UseLink(mock);
  }
  if (!s.FindObjectOfType<BleMock>()) {
    const auto* settings = s.GetServices().Get<Settings>();
    const auto mode = BleMock::ParseMode(settings ? settings->Get("simMode", "stepper") : "stepper");
    s.CreateObject("BleMock").AddComponent<BleMock>(mode.value_or(SimDeviceMode::Stepper));
  }
  if (!s.FindObjectOfType<BleSendData>()) s.CreateObject("BleSendData").AddComponent<BleSendData>();

  BleDevice& slot = ctl.decice_1;
  auto asked = std::make_shared<bool>(false);
  slot.SetCallBackFun(*this, [&slot, asked](const std::string& key, const std::string& value) {
    if (key != "BluetoothDeviceFound" || *asked) return;
    const auto comma = value.find(',');
    if (comma == std::string::npos) return;
    *asked = true;
    slot.Connect(DeviceFound{value.substr(comma + 1), value.substr(0, comma)});
  });
  slot.Scan();
  const double connectBy = s.GetTime().time + kConnectTimeout;
  std::function<bool()> connectedOrLate = [&] {
    return slot.State == E_BleDeviceState::Connected || s.GetTime().time > connectBy;
  };
  co_await engine::WaitUntil(connectedOrLate);
  if (slot.State != E_BleDeviceState::Connected) {
    failed_ = true;
    log().Error("the simulated device did not connect in slot 1 (state " + slot.State + ")");
    Status("模拟设备未能连接  The simulated device did not connect");
    s.GetShell().Report(gameTemplate + ": the simulated device did not connect; the game was not started");
    co_return;
  }
  const double modeBy = s.GetTime().time + kModeTimeout;
  while (slot.dataMode.gameMode.empty() && s.GetTime().time <= modeBy) {
    slot.CallBackData("GameMode");
    co_await engine::Wait(0.2);
  }
  slot.StopScan();
  log().Info("slot 1 connected to the simulated device, mode \"" + slot.dataMode.gameMode + "\"");
  Prefab_Manage::SwitchObject(&gameObject(), s.GetTemplates().Get(gameTemplate));
}
