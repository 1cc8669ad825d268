#pragma once
// A headless scene with the menus' templates, the simulated device link, fresh slots and tallies, in-memory
// preferences, and stand-ins for the screens other areas build (each records which template made it).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/device/BleDeviceControll.h"
#include "app/device/DeviceLink.h"
#include "app/device/DeviceSingletons.h"
#include "app/device/E_BleDeviceState.h"
#include "app/framework/Settings.h"
#include "app/framework/score/PW_Score.h"
#include "app/language/UI_Language.h"
#include "app/menus/MenuTemplates.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/RecordingShell.h"
#include "app/LiveObjects.h"

class ScreenStandIn : public engine::Component {
 public:
  std::string madeBy;
};

class MenuWorld : public ::testing::Test {
 public:
  // Stand-ins for these names are registered unless a test leaves one out before SetUp.
  static inline const char* kForeign[] = {"PlaneWar", "FlappyBird", "GripJump", "TikTok",      "DouYin",
                                          "DropStar", "BrickBall",  "UI_Score", "PWUI_Adjust", "CD_RunMain",
                                          "CD_RideMain", "UI_Settings"};
  std::vector<std::string> leaveOut;

  void SetUp() override {
    DeviceSingletons::Reset();
    PW_Score::InitAll();
    UI_Language::SelectChinese();
    log.Capture();
    settings.Set("device", "sim");
    scene = std::make_unique<engine::Scene>(engine::SceneServices{&log, &prefs, nullptr, &shell});
    scene->services().Set<Settings>(&settings);
    auto& reg = scene->templates();
    for (const char* name : kForeign) {
      if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) continue;
      const std::string n = name;
      reg.Register(n, [n](engine::GameObject& r) { r.AddComponent<ScreenStandIn>().madeBy = n; });
    }
    menus::RegisterTemplates(reg);
    DeviceLink::Ensure(*scene);
    screens = &scene->CreateObject("Screens");
  }
  void TearDown() override {
    scene.reset();
    DeviceSingletons::Reset();
    UI_Language::SelectChinese();
  }

  engine::GameObject* Open(const std::string& name) {
    engine::GameObject* o = scene->Instantiate(name, screens);
    scene->Tick(0.01);
    return o;
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene->Tick(0.01);
  }
  template <class T>
  T* Live() {
    return testworld::FirstLive<T>(*scene);
  }
  template <class T>
  size_t Count() {
    return testworld::CountLive<T>(*scene);
  }
  // The template name of the live stand-in screen, "" when none is open.
  std::string StandIn() {
    auto* s = Live<ScreenStandIn>();
    return s ? s->madeBy : "";
  }
  // Pretends slot n is connected to a device of this mode, without the link.
  void ScriptSlot(int n, const std::string& mode, const std::string& name = "VormekScripted") {
    BleDevice& d = n == 2 ? BleDeviceControll::GetInstance().decice_2 : BleDeviceControll::GetInstance().decice_1;
    d.State = E_BleDeviceState::Connected;
    d.dataMode.gameMode = mode;
    d.device = std::make_shared<DeviceFound>(DeviceFound{name, n == 2 ? "AA:BB:CC:DD:EE:02" : "AA:BB:CC:DD:EE:01"});
  }
  BleDevice& Slot(int n) {
    return n == 2 ? BleDeviceControll::GetInstance().decice_2 : BleDeviceControll::GetInstance().decice_1;
  }

  engine::Log log;
  engine::Prefs prefs{log};
  Settings settings{log};
  engine::RecordingShell shell;
  std::unique_ptr<engine::Scene> scene;
  engine::GameObject* screens = nullptr;
};
