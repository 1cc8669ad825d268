#include "app/device/DeviceLink.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "app/device/BleDeviceControll.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleMockInput.h"
#include "app/device/BleSendData.h"
#include "app/device/DeviceBootstrap.h"
#include "app/device/DeviceLinkScene.h"
#include "app/device/UI_BluetoothInterface.h"
#include "app/framework/Settings.h"
#include "engine/GameObject.h"
#include "engine/RecordingShell.h"
#include "engine/ui/Graphic.h"
#include "platform/ble/FakeCentral.h"

namespace {

std::vector<std::string> Texts(engine::Scene& scene) {
  std::vector<std::string> out;
  for (auto* t : scene.FindObjectsOfType<engine::Text>()) out.push_back(t->text);
  return out;
}

bool HasText(engine::Scene& scene, const std::string& text) {
  for (const auto& t : Texts(scene))
    if (t == text) return true;
  return false;
}

class DeviceLinkTest : public DeviceFixture {};

TEST_F(DeviceLinkTest, SimulatedLinkIsTheDefaultAndSaysSoOnScreen) {
  DeviceLink& link = DeviceLink::Install(*scene, DeviceLinkOptions{});
  EXPECT_TRUE(link.Simulated());
  EXPECT_TRUE(link.available);
  ASSERT_NE(link.mock, nullptr);
  EXPECT_EQ(link.mock->Mode(), SimDeviceMode::Stepper);
  EXPECT_EQ(scene->FindObjectsOfType<BleSendData>().size(), 1u);
  EXPECT_EQ(scene->FindObjectOfType<BleMockInput>(), nullptr);
  EXPECT_TRUE(HasText(*scene, "模拟设备 Simulated device · 踏步机 stepper"));
  EXPECT_EQ(&BleDeviceControll::GetInstance().Link(), &BleInterfaceMock::GetInstance());
  EXPECT_EQ(BleDeviceControll::GetInstance().scan.bluetoothInterface, &BleInterfaceMock::GetInstance());
  EXPECT_EQ(&DeviceLink::Install(*scene, DeviceLinkOptions{}), &link) << "once per scene";
  EXPECT_EQ(&DeviceLink::Ensure(*scene), &link);
  EXPECT_EQ(scene->FindObjectsOfType<BleMock>().size(), 1u);
  EXPECT_EQ(link.Describe(), "sim (stepper)");
}

TEST_F(DeviceLinkTest, BluezWithoutABackendAnswersInitializeWithAnErrorAndTheNextScanRetries) {
  DeviceLinkOptions o;
  o.device = "bluez";
  DeviceLink& link = DeviceLink::Install(*scene, o);
  EXPECT_FALSE(link.available);
  EXPECT_EQ(link.mock, nullptr);
  EXPECT_TRUE(log.Contains("no Bluetooth backend was given"));
  EXPECT_TRUE(HasText(*scene, DeviceLink::kNoLinkBannerText));
  EXPECT_FALSE(HasText(*scene, DeviceLink::SimBannerText(SimDeviceMode::Stepper)));
  EXPECT_EQ(&BleDeviceControll::GetInstance().Link(), &UI_BluetoothInterface::GetInstance());
  DeviceBootstrap& boot = scene->CreateObject("boot").AddComponent<DeviceBootstrap>();
  Run(0.5);
  BleScan& scan = BleDeviceControll::GetInstance().scan;
  EXPECT_EQ(BleDeviceControll::GetInstance().decice_1.State, "Start");
  EXPECT_EQ(scan.State, "InitializeError");
  EXPECT_NE(scan.InitializeErrorText().find("no Bluetooth backend is available"), std::string::npos);
  EXPECT_EQ(boot.wordsSeen, (std::vector<std::string>{"Initialize", "InitializeError"}));
  BleDeviceControll::GetInstance().decice_1.Scan();
  EXPECT_EQ(scan.State, "Initialize") << "the next scan initialises again";
  Run(0.1);
  EXPECT_EQ(scan.State, "InitializeError");
  EXPECT_EQ(link.Describe(), "bluez (not available)");
}

// A backend swapped while its "Initialize" is still unanswered would leave the scanner waiting forever.
TEST_F(DeviceLinkTest, ABackendSwappedDuringInitializeStillAnswersIt) {
  platform::ble::FakeCentral first, second;
  DeviceLinkOptions o;
  o.device = "bluez";
  o.central = &first;
  DeviceLink::Install(*scene, o);
  BleScan& scan = BleDeviceControll::GetInstance().scan;
  BleDeviceControll::GetInstance().decice_1.Scan();
  EXPECT_EQ(scan.State, "Initialize");
  UI_BluetoothInterface::GetInstance().SetCentral(&second);
  first.SucceedInitialize();  // the old backend's late answer is ignored
  Run(0.05);
  EXPECT_EQ(scan.State, "InitializeError");
  EXPECT_NE(scan.InitializeErrorText().find("backend changed"), std::string::npos);
  BleDeviceControll::GetInstance().decice_1.Scan();
  EXPECT_EQ(second.Ops(), std::vector<std::string>{"Initialize"});
  second.SucceedInitialize();
  Run(0.05);
  EXPECT_EQ(scan.State, "Scan");
  UI_BluetoothInterface::GetInstance().SetCentral(nullptr);
}

TEST_F(DeviceLinkTest, BluezWithACentralIsPolledEveryFrame) {
  platform::ble::FakeCentral fake;
  DeviceLinkOptions o;
  o.device = "bluez";
  o.central = &fake;
  DeviceLink& link = DeviceLink::Install(*scene, o);
  EXPECT_TRUE(link.available);
  EXPECT_FALSE(HasText(*scene, DeviceLink::kNoLinkBannerText));
  BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
  slot.Scan();
  fake.SucceedInitialize();
  Run(0.02);
  EXPECT_EQ(fake.Ops(), (std::vector<std::string>{"Initialize", "Scan"}));
  scene.reset();  // the link lets go of the central with its scene
  EXPECT_EQ(UI_BluetoothInterface::GetInstance().GetCentral(), nullptr);
}

TEST_F(DeviceLinkTest, OptionsFromSettings) {
  struct Case {
    std::map<std::string, std::string> values;
    std::string device;
    SimDeviceMode mode;
    bool input;
    bool warns;
  };
  const Case cases[] = {
      {{}, "sim", SimDeviceMode::Stepper, true, false},
      {{{"device", "bluez"}}, "bluez", SimDeviceMode::Stepper, true, false},
      {{{"device", "usb"}}, "sim", SimDeviceMode::Stepper, true, true},
      {{{"simMode", "grip"}, {"simInput", "false"}}, "sim", SimDeviceMode::Grip, false, false},
      {{{"simMode", "ride"}}, "sim", SimDeviceMode::Ride, true, false},
      {{{"simMode", "run"}}, "sim", SimDeviceMode::Run, true, false},
      {{{"simMode", "jump"}}, "sim", SimDeviceMode::Jump, true, false},
      {{{"simMode", "Rowing"}}, "sim", SimDeviceMode::Stepper, true, true},
  };
  for (const auto& c : cases) {
    engine::Log l;
    l.Capture();
    Settings s(l);
    for (const auto& [k, v] : c.values) s.Set(k, v);
    const DeviceLinkOptions o = DeviceLink::OptionsFrom(s, l);
    EXPECT_EQ(o.device, c.device);
    EXPECT_EQ(o.simMode, c.mode);
    EXPECT_EQ(o.userInput, c.input);
    EXPECT_EQ(!l.Captured().empty(), c.warns);
  }
}

TEST_F(DeviceLinkTest, EnsureReadsTheScenesSettings) {
  Settings s(log);
  s.Set("simMode", "ride");
  scene->services().Set<Settings>(&s);
  DeviceLink& link = DeviceLink::Ensure(*scene);
  ASSERT_NE(link.mock, nullptr);
  EXPECT_EQ(link.mock->Mode(), SimDeviceMode::Ride);
  EXPECT_NE(scene->FindObjectOfType<BleMockInput>(), nullptr);
}

TEST_F(DeviceLinkTest, FullSimulatedConnection) {
  DeviceLink::Install(*scene, DeviceLinkOptions{});
  auto& boot = scene->CreateObject("boot").AddComponent<DeviceBootstrap>();
  int ready = 0;
  boot.onReady = [&] { ++ready; };
  std::vector<int32_t> readings;
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  ctl.decice_1.dataMode.SetReceiveFun([&](int32_t v) { readings.push_back(v); });
  Run(1.0);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(ctl.decice_1.State, "Connected");
  EXPECT_EQ(ctl.decice_1.Address(), BleTestData::adress);
  EXPECT_EQ(ctl.decice_1.device->name, BleTestData::name);
  EXPECT_EQ(ctl.decice_1.dataMode.gameMode, "Stepper");
  EXPECT_EQ(ctl.data_mode_1.d_GameMode.gameMode, "Stepper");
  EXPECT_EQ(boot.wordsSeen,
            (std::vector<std::string>{"Initialize", "Scan", "BluetoothDeviceFound", "Subscribe", "Connected", "StopScan"}));
  Run(5.0);
  ASSERT_GE(readings.size(), 10u);
  for (size_t i = 0; i < readings.size(); ++i) EXPECT_EQ(readings[i], i % 2 == 0 ? 1 : 0);
  EXPECT_EQ(ready, 1);
}

TEST_F(DeviceLinkTest, DeviceLinkSceneReportsWhatItSaw) {
  device::RegisterTemplates(scene->templates());
  ASSERT_NE(scene->Instantiate("devicelink"), nullptr);
  Run(10.0);
  scene->Broadcast("OnRunEnd");
  auto* shell = dynamic_cast<engine::RecordingShell*>(&scene->shell());
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->reports.size(), 1u);
  const std::string& line = shell->reports[0];
  for (const char* part : {"devicelink: link sim (stepper)", "Initialize>Scan>BluetoothDeviceFound>Subscribe>Connected",
                           "slot 1 Connected", "mode Stepper", "GameData 19", "readings 19 (0..1, 18 changes): 1,0,1,0"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
}

// A long run keeps counters and the first readings only: the line (and the memory behind it) stays bounded.
TEST_F(DeviceLinkTest, DeviceLinkSceneKeepsCountersAndTheFirstReadings) {
  device::RegisterTemplates(scene->templates());
  ASSERT_NE(scene->Instantiate("devicelink"), nullptr);
  Run(60.0);
  scene->Broadcast("OnRunEnd");
  auto* shell = dynamic_cast<engine::RecordingShell*>(&scene->shell());
  ASSERT_NE(shell, nullptr);
  const std::string& line = shell->reports.at(0);
  EXPECT_NE(line.find("found VormekAnd_12 (11:22:33:44:55:66)"), std::string::npos) << line;
  EXPECT_NE(line.find("readings 119 (0..1, 118 changes): "), std::string::npos) << line;
  const std::string listed = line.substr(line.find("changes): ") + 10);
  std::string first40;
  for (int i = 0; i < 40; ++i) first40.append(i ? ",": "").append(i % 2 == 0 ? "1" : "0");
  EXPECT_EQ(listed, first40 + ",...");
}

// A screen that asks for the mode every frame from a device that never answers, as the scan list does.
class ModePoller : public engine::Component {
 public:
  BleDevice* slot = nullptr;
  void Update() override { slot->CallBackData("GameMode"); }
};

TEST_F(DeviceLinkTest, RequestsEveryFrameDoNotHoldBackLaterCommands) {
  platform::ble::FakeCentral fake;
  DeviceLinkOptions o;
  o.device = "bluez";
  o.central = &fake;
  DeviceLink::Install(*scene, o);
  BleDevice& slot = BleDeviceControll::GetInstance().decice_1;
  slot.Connect(DeviceFound{"VormekAnd_1", "AA"});
  Run(0.1);
  fake.Discover("AA", BleTestData::service_a, BleTestData::characteristic_a);
  Run(0.1);
  fake.CompleteSubscribe("AA", BleTestData::characteristic_a);
  Run(0.1);
  ASSERT_EQ(slot.State, "Connected");
  engine::GameObject& screen = scene->CreateObject("list");
  screen.AddComponent<ModePoller>().slot = &slot;
  Run(30.0);
  EXPECT_LE(BleDeviceControll::GetInstance().scan.send_datas.size(), 1u);
  screen.Destroy();
  fake.ClearCalls();
  BleDeviceControll::GetInstance().data_mode_1.d_RiderScore.SendData();
  slot.Disconnect();
  Run(0.2);
  ASSERT_GE(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls.back().op, "Disconnect") << "sent within a few pump intervals, not 20 s later";
  EXPECT_EQ(fake.calls[fake.calls.size() - 2].data, (platform::ble::Bytes{39, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A screen that listens to slot 1 and its items, then goes away while the device keeps talking.
class ListeningScreen : public engine::Component {
 public:
  int slotReports = 0, readings = 0, scores = 0;
  void Start() override {
    BleDeviceControll& ctl = BleDeviceControll::GetInstance();
    ctl.decice_1.SetCallBackFun(*this, [this](const std::string&, const std::string&) { ++slotReports; });
    ctl.decice_1.dataMode.SetReceiveFun(*this, [this](int32_t) { ++readings; });
    ctl.data_mode_1.d_GameData.SetReceiveFun(*this, [this](int32_t) { ++readings; });
    ctl.data_mode_1.d_JumpScore.SetReceiveFun(*this, [this](const std::array<int32_t, 2>&) { ++scores; });
  }
};

TEST_F(DeviceLinkTest, ReportsForADestroyedScreenAreDropped) {
  DeviceLink::Install(*scene, DeviceLinkOptions{});
  scene->CreateObject("boot").AddComponent<DeviceBootstrap>();
  Run(1.0);
  engine::GameObject& screen = scene->CreateObject("screen");
  ListeningScreen& listener = screen.AddComponent<ListeningScreen>();
  Run(1.05);
  const int reports = listener.slotReports, readings = listener.readings;
  EXPECT_GT(reports, 0);
  EXPECT_GT(readings, 0);
  screen.Destroy();
  Run(3.0);  // the screen's memory is gone; the device goes on notifying
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  EXPECT_FALSE(ctl.decice_1.CallBackFun.IsSet());
  EXPECT_FALSE(ctl.decice_1.dataMode.receiveFun.IsSet());
  EXPECT_FALSE(ctl.data_mode_1.d_GameData.receiveFun.IsSet());
  EXPECT_EQ(ctl.decice_1.State, "Connected");
}

}  // namespace
