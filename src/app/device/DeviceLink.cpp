#include "app/device/DeviceLink.h"

#include "app/device/BleDeviceControll.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleMockInput.h"
#include "app/device/BleSendData.h"
#include "app/device/UI_BluetoothInterface.h"
#include "app/framework/Settings.h"
#include "app/framework/UiBuild.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/ble/Central.h"

using namespace engine;

DeviceLinkOptions DeviceLink::OptionsFrom(const Settings& settings, Log& log) {
  DeviceLinkOptions o;
  const std::string device = settings.Get("device", "sim");
  if (device == "sim" || device == "bluez")
    o.device = device;
  else
    log.Warning("setting device: '" + device + "' is neither sim nor bluez; using the simulated device");
  const std::string mode = settings.Get("simMode", "stepper");
  if (auto m = BleMock::ParseMode(mode))
    o.simMode = *m;
  else
    log.Warning("setting simMode: '" + mode + "' is not one of stepper, grip, ride, run, jump, hr, csc, rsc, ftms-treadmill, ftms-cross, ftms-step, ftms-stair, ftms-rower, ftms-bike; using stepper");
  o.userInput = settings.GetBool("simInput", true);
  o.connectTimeout = settings.GetNumber("bleConnectTimeout", BleDevice::kDefaultConnectTimeout);
  return o;
}

std::string DeviceLink::SimBannerText(SimDeviceMode mode) {
  const char* kind = "";
  switch (mode) {
    case SimDeviceMode::Stepper: kind = "踏步机 stepper"; break;
    case SimDeviceMode::Grip: kind = "握力器 hand grip"; break;
    case SimDeviceMode::Run: kind = "跑步 run"; break;
    case SimDeviceMode::Ride: kind = "骑行 ride"; break;
    case SimDeviceMode::Jump: kind = "跳跃 jump"; break;
    default: return kSimBannerText + " · " + BleMock::ModeWord(mode);
  }
  return kSimBannerText + " · " + kind;
}

DeviceLink* DeviceLink::Find(Scene& scene) { return scene.FindObjectOfType<DeviceLink>(); }

namespace {
void AddBanner(GameObject& root, const std::string& text, Color background) {
  GameObject& b = root.AddChild("SimDeviceBanner");
  uib::Canvas(b).sortingOrder = 1000;
  // The top right corner, small: the games play below it, the menus' titles are centred and the records' chart
  // leaves its corner empty; at the bottom it sat on the Plane War plane and the Brick Ball paddle.
  GameObject& box = uib::Box(b, "Box", uib::kTopRight, {-6, -4}, {400, 24});
  Image& img = box.AddComponent<Image>();
  img.color = background;
  img.cornerRadius = 8;
  img.raycastTarget = false;
  uib::Label(box, "Text", text, uib::kCenter, {0, 0}, {392, 22}, 15, Color{1, 1, 1, 1});
}
}  // namespace

DeviceLink& DeviceLink::Install(Scene& scene, const DeviceLinkOptions& options) {
  if (DeviceLink* existing = Find(scene)) return *existing;
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  ctl.SetLog(&scene.log());

  GameObject& root = scene.CreateObject("DeviceLink");
  DeviceLink& link = root.AddComponent<DeviceLink>();
  link.options = options;
  if (link.options.device != "bluez") link.options.device = "sim";

  if (link.Simulated()) {
    ctl.UseLink(BleInterfaceMock::GetInstance());
    link.mock = &root.AddComponent<BleMock>(options.simMode);
    if (options.userInput) root.AddComponent<BleMockInput>(link.mock);
    link.available = true;
    scene.log().Info(std::string("device link: simulated ") + BleMock::ModeWord(options.simMode));
    if (options.banner) AddBanner(root, SimBannerText(options.simMode), Color{0.85f, 0.45f, 0.1f, 0.85f});
  } else {
    UI_BluetoothInterface& iface = UI_BluetoothInterface::GetInstance();
    iface.SetLog(&scene.log());
    iface.SetCentral(options.central);
    ctl.UseLink(iface);
    // Also without a central: the interface still owes "Initialize" its answer.
    scene.AddFrameHook([&iface] { iface.Poll(); });
    if (options.central) {
      link.available = true;
      scene.log().Info("device link: Bluetooth (BlueZ)");
    } else {
      scene.log().Error(
          "device link: no Bluetooth backend was given, so no device can be reached; "
          "start with --device sim to use the simulated device");
      if (options.banner) AddBanner(root, kNoLinkBannerText, Color{0.7f, 0.1f, 0.1f, 0.85f});
    }
  }
  link.pump = &root.AddComponent<BleSendData>(&ctl.scan);
  for (BleDevice* slot : {&ctl.decice_1, &ctl.decice_2}) {
    slot->sensorClock = [&scene] { return scene.time().time; };
    slot->connectTimeout = options.connectTimeout > 0 ? options.connectTimeout : BleDevice::kDefaultConnectTimeout;
  }
  scene.AddFrameHook([&scene, &ctl] {
    for (BleDevice* slot : {&ctl.decice_1, &ctl.decice_2}) slot->CheckConnectTimeout(scene.time().time);
  });
  return link;
}

// Safe to call from any component that needs a link, since repeated calls return the same one. A
// scene without a Settings service gets the default options.
DeviceLink& DeviceLink::Ensure(Scene& scene) {
  if (DeviceLink* existing = Find(scene)) return *existing;
  if (const Settings* settings = scene.services().Get<Settings>())
    return Install(scene, OptionsFrom(*settings, scene.log()));
  return Install(scene, DeviceLinkOptions{});
}

std::string DeviceLink::Describe() const {
  if (Simulated()) return std::string("sim (") + BleMock::ModeWord(options.simMode) + ")";
  return available ? "bluez" : "bluez (not available)";
}

void DeviceLink::OnDestroy() {
  // The process-wide link objects outlive this scene and its log.
  BleDeviceControll& ctl = BleDeviceControll::GetInstance();
  ctl.SetLog(nullptr);
  ctl.decice_1.sensorClock = nullptr;
  ctl.decice_2.sensorClock = nullptr;
  UI_BluetoothInterface& iface = UI_BluetoothInterface::GetInstance();
  iface.SetLog(nullptr);
  // The central is removed only if it is still the one this link was given; one set by another
  // link since then stays in place.
  if (!Simulated() && options.central && iface.GetCentral() == options.central) iface.SetCentral(nullptr);
}
