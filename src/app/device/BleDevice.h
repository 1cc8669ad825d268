#pragma once
// One device slot: connects to one peripheral, finds the device's characteristic, subscribes, decodes every
// notification of its own device and offers the commands the app sends to it (all queued in the scanner).
#include <memory>
#include <string>

#include "app/device/BleScan.h"
#include "app/device/DeviceFound.h"
#include "app/device/E_BleDeviceState.h"
#include "app/device/StandardSensor.h"
#include "app/protocol/BleDataMode_t.h"
#include "app/protocol/DataSlot.h"
#include "app/protocol/Listener.h"

namespace engine {
class Log;
}

class BleDevice : public DataSlot {
 public:
  using KeyValue = Listener<const std::string&, const std::string&>;
  BleDevice(BleScan& scanner, std::string deviceName = "Device_1");
  BleDevice(const BleDevice&) = delete;
  BleDevice& operator=(const BleDevice&) = delete;

  BleScan& scan;
  // Placeholder until Connect: name "", address "abc", which no report carries.
  std::shared_ptr<DeviceFound> device;
  KeyValue CallBackFun;
  Listener<const std::string&> ReceiveDataFun;
  std::string State = E_BleDeviceState::Start;
  BleDataMode_t dataMode;
  std::string debugLog;
  std::string DeviceName;
  // Set when the slot holds a standard fitness sensor instead of one of our devices: its kind and readings.
  // Our frames are neither decoded from it nor written to it.
  StandardSensor sensor;
  // Seconds on the scene's clock, for the sensors' rate-integrated readings; DeviceLink sets it.
  std::function<double()> sensorClock;
  // A connection that has not reached "Connected" this long after Connect (service discovery that never ends)
  // is given up: the slot disconnects and says so, and a later Connect starts afresh.
  static constexpr double kDefaultConnectTimeout = 20;
  double connectTimeout = kDefaultConnectTimeout;
  // The last Connect was given up after connectTimeout; cleared by the next Connect.
  bool connectTimedOut = false;

  void SetCallBackFun(KeyValue::Fun fun) { CallBackFun.Set(std::move(fun)); }
  // The listener falls silent once owner (the screen or button that set it) is destroyed.
  template <class Owner>
  void SetCallBackFun(Owner& owner, KeyValue::Fun fun) {
    CallBackFun.Set(owner, std::move(fun));
  }
  void SetReceiveDataFun(std::function<void(const std::string&)> fun) override { ReceiveDataFun.Set(std::move(fun)); }

  void Scan();
  void StopScan();
  // Shares device_t with the caller; any state.
  void Connect(std::shared_ptr<DeviceFound> device_t);
  void Connect(const DeviceFound& device_t) { Connect(std::make_shared<DeviceFound>(device_t)); }
  void Disconnect();
  void CallBackData(const std::string& data_name);
  void SetData(const std::string& data_name, const std::string& data);
  void SendData(const std::string& data) override;
  void ReceiveData(const std::string& state_r, const std::string& addr, const std::string& data);
  void ScanReceiveData(const std::string& state_r, const std::string& addr, const std::string& data);

  const std::string& Address() const { return device->address; }
  // Gives a connection up that is still not connected connectTimeout seconds (scene time `now`) after it began;
  // called every frame.
  void CheckConnectTimeout(double now);
  void SetLog(engine::Log* log);

 private:
  bool ConnectStandardSensor(const std::string& data);
  void FeedSensor(const std::string& data);
  int64_t stepsShown_ = 0;
  double connectingSince_ = -1;
  // Disconnect reports still owed for connections this slot gave up; they change nothing when they come.
  int givenUpDisconnects_ = 0;
  bool stepperLeft_ = false;
  void Queue(const std::string& action, const std::string& data) { scan.AddSendData(action, device->address, data); }
  engine::Log* log_ = nullptr;
};
