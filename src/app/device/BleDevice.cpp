#include "app/device/BleDevice.h"

#include "app/device/BleTestData.h"
#include "app/device/E_BluetoothBack.h"
#include "app/device/E_BluetoothSend.h"
#include "app/protocol/BleDataMap.h"
#include "app/protocol/DataText.h"
#include "engine/Log.h"

namespace {
// The characteristic of a "service,characteristic" text.
std::string_view CharacteristicOf(const std::string& data) {
  const size_t comma = data.find(',');
  return comma == std::string::npos ? std::string_view() : std::string_view(data).substr(comma + 1);
}
// The UUID at the head of a frame text.
std::string_view FrameUuid(const std::string& data) { return std::string_view(data).substr(0, data.find(',')); }
// Stepper readings a step machine swings between, one side per step.
constexpr int kStepperSwing = 4000;
}  // namespace

BleDevice::BleDevice(BleScan& scanner, std::string deviceName)
    : scan(scanner), device(std::make_shared<DeviceFound>(DeviceFound{"", "abc"})), DeviceName(std::move(deviceName)) {}

void BleDevice::SetLog(engine::Log* log) {
  log_ = log;
  dataMode.log = log;
}

void BleDevice::Scan() {
  scan.Scan([this](const std::string& w, const std::string& a, const std::string& d) { ScanReceiveData(w, a, d); });
}

void BleDevice::StopScan() { scan.StopScan(); }

void BleDevice::Connect(std::shared_ptr<DeviceFound> device_t) {
  if (!device_t) {
    if (log_) log_->Warning(DeviceName + ": Connect without a device record ignored");
    return;
  }
  device = std::move(device_t);
  Queue(E_BluetoothSend::Connect, "");
  State = E_BleDeviceState::Connectting;
  connectTimedOut = false;
  connectingSince_ = -1;
}

void BleDevice::Disconnect() { Queue(E_BluetoothSend::Disconnect, ""); }

void BleDevice::CallBackData(const std::string& data_name) {
  if (sensor.Active()) return;
  const std::string data = BleTestData::service_a + "," + BleTestData::characteristic_a + "," +
                           dataMode.CallBackData(data_name);
  Queue(E_BluetoothSend::WriteCharacteristic, data);
  // Screens ask every frame until the answer comes; keep that out of the normal log level.
  if (log_) log_->Debug(data);
}

void BleDevice::SetData(const std::string& data_name, const std::string& data) {
  if (sensor.Active()) return;
  const auto& map = BleDataMap::GetInstance().DataToIndex;
  auto it = map.find(data_name);
  if (it == map.end()) return;
  const std::string text = BleTestData::service_a + "," + BleTestData::characteristic_a + "," + it->second + "," + data;
  Queue(E_BluetoothSend::WriteCharacteristic, text);
  if (log_) log_->Info(text);
}

void BleDevice::SendData(const std::string& data) {
  if (sensor.Active()) return;
  Queue(E_BluetoothSend::WriteCharacteristic, BleTestData::service_a + "," + BleTestData::characteristic_a + "," + data);
}

void BleDevice::ReceiveData(const std::string& state_r, const std::string& addr, const std::string& data) {
  if (addr != device->address) return;
  if (state_r == E_BluetoothBack::Connect) {
    debugLog += data;
    const bool ours = data.find(BleTestData::characteristic_a) != std::string::npos;
    // Our characteristic wins over a standard measurement the same device showed first: a device of ours
    // may carry a heart-rate or cadence service too, but only ours tells the mode and the readings.
    const bool replacesSensor =
        sensor.Active() && (State == E_BleDeviceState::Subscribe || State == E_BleDeviceState::Connected);
    if (ours && (State == E_BleDeviceState::Connectting || replacesSensor)) {
      if (replacesSensor && log_)
        log_->Info(DeviceName + ": " + device->address + " has our characteristic too; it is used instead of the " +
                   sensors::KindWord(sensor.Kind()) + " measurement");
      sensor.Reset(sensors::SensorKind::None);
      State = E_BleDeviceState::Subscribe;
      Queue(E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress, data);
      CallBackFun("Subscribe", addr);
    } else if (State == E_BleDeviceState::Connectting && ConnectStandardSensor(data)) {
      CallBackFun("Subscribe", addr);
    }
  } else if (state_r == E_BluetoothBack::Disconnect) {
    if (givenUpDisconnects_ > 0) {
      // The answer to a disconnect this slot sent when it gave a connection up: reported already.
      --givenUpDisconnects_;
      if (State != E_BleDeviceState::Connected) return;  // reported already, or a new Connect is under way
    }
    State = E_BleDeviceState::Disconnect;
    dataMode.Init();
    CallBackFun("Disconnect", addr);
    debugLog = state_r + "," + data;
  } else if (state_r == E_BluetoothBack::SubscribeWithDeviceAddressSucceeded) {
    // The late answer for a standard measurement given up for ours: the slot waits for ours.
    if (!sensor.Active() && data.find(BleTestData::characteristic_a) == std::string::npos &&
        sensors::KindOfMeasurement(sensors::ShortUuid(data)) != sensors::SensorKind::None)
      return;
    State = E_BleDeviceState::Connected;
    // A standard sensor answers no mode request: its kind decides the mode (none for a heart-rate strap).
    if (sensor.Active()) dataMode.gameMode = SensorGameMode(sensor.Kind());
    CallBackFun("Connected", addr);
    debugLog = state_r + "," + data;
  } else if (state_r == E_BluetoothBack::ReceiveDataDeviceAddress) {
    CallBackFun(state_r, data);
    debugLog.assign(state_r).append(",").append(data);
    if (sensor.Active()) {
      FeedSensor(data);
      return;
    }
    // A standard measurement of a device of ours is not our frame, whatever its bytes read as.
    if (sensors::KindOfMeasurement(sensors::ShortUuid(FrameUuid(data))) != sensors::SensorKind::None) return;
    dataMode.DataDecoder(data);
    ReceiveDataFun(data);
  } else if (state_r == E_BluetoothBack::DataLenthError || state_r == E_BluetoothBack::DataError) {
    // Not retried; the line makes a refused write visible.
    if (log_) log_->Warning(DeviceName + ": the link refused a command for " + addr + ": " + state_r);
  }
}

void BleDevice::CheckConnectTimeout(double now) {
  if (State != E_BleDeviceState::Connectting && State != E_BleDeviceState::Subscribe) {
    connectingSince_ = -1;
    return;
  }
  if (connectingSince_ < 0) connectingSince_ = now;
  if (now - connectingSince_ < connectTimeout) return;
  connectingSince_ = -1;
  if (log_)
    log_->Warning(DeviceName + ": " + device->address + " did not finish connecting (" + State + ") within " +
                  std::to_string(static_cast<int>(connectTimeout)) + " s; disconnected");
  Queue(E_BluetoothSend::Disconnect, "");
  ++givenUpDisconnects_;
  State = E_BleDeviceState::Disconnect;
  connectTimedOut = true;
  sensor.Reset(sensors::SensorKind::None);
  dataMode.Init();
  CallBackFun("Disconnect", device->address);
}

void BleDevice::ScanReceiveData(const std::string& state_r, const std::string& addr, const std::string& data) {
  if (state_r == E_BluetoothBack::BluetoothDeviceFound)
    CallBackFun(state_r, addr + "," + data);
  else
    CallBackFun(state_r, "");
}

bool BleDevice::ConnectStandardSensor(const std::string& data) {
  const sensors::SensorKind kind = sensors::KindOfMeasurement(sensors::ShortUuid(CharacteristicOf(data)));
  if (kind == sensors::SensorKind::None) return false;
  sensor.Reset(kind);
  stepsShown_ = 0;
  State = E_BleDeviceState::Subscribe;
  Queue(E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress, data);
  if (log_) log_->Info(DeviceName + ": standard sensor " + sensors::KindWord(kind) + " at " + device->address);
  return true;
}

void BleDevice::FeedSensor(const std::string& data) {
  // Other characteristics of the sensor (battery, control point answers) are not its measurement.
  if (sensors::KindOfMeasurement(sensors::ShortUuid(FrameUuid(data))) != sensor.Kind()) return;
  const double now = sensorClock ? sensorClock() : 0.0;
  const uint32_t malformedBefore = sensor.Readings().malformed;
  const sensors::DecodeStatus s = sensor.FeedText(data, now);
  if (s != sensors::DecodeStatus::Ok) {
    // One line for the first bad frame and then every 100th, so a broken sensor cannot flood the log.
    if (log_ && malformedBefore % 100 == 0)
      log_->Warning(DeviceName + ": " + sensors::KindWord(sensor.Kind()) + " notification " +
                    sensors::StatusWord(s) + ": " + data);
    return;
  }
  // A step machine steers the stepper games: each new step swings the reading to the other side.
  if (std::string_view(SensorGameMode(sensor.Kind())) == "Stepper" && sensor.Readings().steps != stepsShown_) {
    stepsShown_ = sensor.Readings().steps;
    stepperLeft_ = !stepperLeft_;
    const int raw = (stepperLeft_ ? -kStepperSwing : kStepperSwing) + 32768;
    const std::string frame = DataText::FrameText(BleTestData::characteristic_a,
                                                  {25, static_cast<uint8_t>(raw & 0xff), static_cast<uint8_t>(raw >> 8)});
    dataMode.DataDecoder(frame);
    ReceiveDataFun(frame);
  }
}
