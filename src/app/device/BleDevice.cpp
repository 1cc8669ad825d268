#include "app/device/BleDevice.h"

#include "app/device/BleTestData.h"
#include "app/device/E_BluetoothBack.h"
#include "app/device/E_BluetoothSend.h"
#include "app/protocol/BleDataMap.h"
#include "engine/Log.h"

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
}

void BleDevice::Disconnect() { Queue(E_BluetoothSend::Disconnect, ""); }

void BleDevice::CallBackData(const std::string& data_name) {
  const std::string data = BleTestData::service_a + "," + BleTestData::characteristic_a + "," +
                           dataMode.CallBackData(data_name);
  Queue(E_BluetoothSend::WriteCharacteristic, data);
  // Screens ask every frame until the answer comes; keep that out of the normal log level.
  if (log_) log_->Debug(data);
}

void BleDevice::SetData(const std::string& data_name, const std::string& data) {
  const auto& map = BleDataMap::GetInstance().DataToIndex;
  auto it = map.find(data_name);
  if (it == map.end()) return;
  const std::string text = BleTestData::service_a + "," + BleTestData::characteristic_a + "," + it->second + "," + data;
  Queue(E_BluetoothSend::WriteCharacteristic, text);
  if (log_) log_->Info(text);
}

void BleDevice::SendData(const std::string& data) {
  Queue(E_BluetoothSend::WriteCharacteristic, BleTestData::service_a + "," + BleTestData::characteristic_a + "," + data);
}

void BleDevice::ReceiveData(const std::string& state_r, const std::string& addr, const std::string& data) {
  if (addr != device->address) return;
  if (state_r == E_BluetoothBack::Connect) {
    debugLog += data;
    if (State == E_BleDeviceState::Connectting && data.find(BleTestData::characteristic_a) != std::string::npos) {
      State = E_BleDeviceState::Subscribe;
      Queue(E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress, data);
      CallBackFun("Subscribe", addr);
    }
  } else if (state_r == E_BluetoothBack::Disconnect) {
    State = E_BleDeviceState::Disconnect;
    dataMode.Init();
    CallBackFun("Disconnect", addr);
    debugLog = state_r + "," + data;
  } else if (state_r == E_BluetoothBack::SubscribeWithDeviceAddressSucceeded) {
    State = E_BleDeviceState::Connected;
    CallBackFun("Connected", addr);
    debugLog = state_r + "," + data;
  } else if (state_r == E_BluetoothBack::ReceiveDataDeviceAddress) {
    CallBackFun(state_r, data);
    debugLog.assign(state_r).append(",").append(data);
    dataMode.DataDecoder(data);
    ReceiveDataFun(data);
  } else if (state_r == E_BluetoothBack::DataLenthError || state_r == E_BluetoothBack::DataError) {
    // Not retried; the line makes a refused write visible.
    if (log_) log_->Warning(DeviceName + ": the link refused a command for " + addr + ": " + state_r);
  }
}

void BleDevice::ScanReceiveData(const std::string& state_r, const std::string& addr, const std::string& data) {
  if (state_r == E_BluetoothBack::BluetoothDeviceFound)
    CallBackFun(state_r, addr + "," + data);
  else
    CallBackFun(state_r, "");
}
