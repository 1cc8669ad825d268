#pragma once
// Chooses and wires the device link of a scene: the "device" setting routes BleDeviceControll and its queue to the
// simulated device ("sim", the default: BleMock in the scene, with a banner saying so) or to the Bluetooth
// central ("bluez"). Also places the one pump of the command queue. The component sits on the root object
// "DeviceLink" that carries all of it.
#include <string>

#include "app/device/BleDevice.h"
#include "app/device/BleMock.h"
#include "engine/Component.h"

class Settings;
class BleSendData;
namespace engine {
class Log;
class Scene;
}  // namespace engine
namespace platform::ble {
class Central;
}

struct DeviceLinkOptions {
  std::string device = "sim";  // "sim" or "bluez"
  SimDeviceMode simMode = SimDeviceMode::Stepper;
  bool userInput = false;  // let mouse and keys drive the simulated device (BleMockInput)
  bool banner = true;
  platform::ble::Central* central = nullptr;  // the real central for "bluez"; it must outlive the scene
  double connectTimeout = BleDevice::kDefaultConnectTimeout;  // setting "bleConnectTimeout"
};

class DeviceLink : public engine::Component {
 public:
  static inline const std::string kSimBannerText{"模拟设备 Simulated device"};
  // The banner of the simulated device, naming its kind in both languages.
  static std::string SimBannerText(SimDeviceMode mode);
  static inline const std::string kNoLinkBannerText{"无设备连接 No device link: no Bluetooth backend"};

  // Settings "device" (sim|bluez), "simMode" (stepper|grip|ride|run|jump), "simInput" (true|false, default true);
  // unknown values are reported and the defaults used.
  static DeviceLinkOptions OptionsFrom(const Settings& settings, engine::Log& log);
  // Installs the link in this scene once; a second call returns the link already there.
  static DeviceLink& Install(engine::Scene& scene, const DeviceLinkOptions& options);
  // The scene's link, installed from the scene's Settings service (or the defaults) when there is none yet.
  static DeviceLink& Ensure(engine::Scene& scene);
  static DeviceLink* Find(engine::Scene& scene);

  DeviceLinkOptions options;
  BleMock* mock = nullptr;  // the simulated device, when the sim link is in use
  BleSendData* pump = nullptr;
  bool available = false;  // false when the chosen link cannot reach any device

  bool Simulated() const { return options.device == "sim"; }
  // For reports: "sim (stepper)", "bluez", "bluez (not available)".
  std::string Describe() const;

  void OnDestroy() override;
};
