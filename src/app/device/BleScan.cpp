#include "app/device/BleScan.h"

#include "app/device/StandardSensor.h"

#include "app/device/DeviceSingletons.h"
#include "app/device/E_BluetoothBack.h"
#include "app/device/E_BluetoothSend.h"
#include "app/protocol/DataText.h"
#include "engine/Log.h"

BleScan& BleScan::GetInstance() { return DeviceSingletons::Scanner(); }

void BleScan::Send(const std::string& action, const std::string& address, const std::string& data) {
  if (bluetoothInterface) bluetoothInterface->SendData(action, address, data);
}

void BleScan::Scan(Triple::Fun fun) {
  ++scanGeneration_;
  CallBackFun.Set(std::move(fun));
  if (State == E_BleScanState::Start || State == E_BleScanState::InitializeError) {
    Send(E_BluetoothSend::Initialize, "", "");
    awaitingInit_ = true;
    State = E_BleScanState::Initialize;
  } else if (State != E_BleScanState::Initialize) {
    Send(E_BluetoothSend::StopScan, "", "");
    Send(E_BluetoothSend::Scan, "", "");
    State = E_BleScanState::Scan;
  }
  CallBackFun(State, "", "");
}

void BleScan::StopScan() {
  Send(E_BluetoothSend::StopScan, "", "");
  State = E_BleScanState::StopScan;
  CallBackFun(E_BluetoothBack::StopScan, "", "");
}

void BleScan::ReceiveData(const std::string& state_r, const std::string& address, const std::string& data) {
  if (state_r == E_BluetoothBack::InitializeSucceeded) {
    // Also unasked, once a switched-off adapter comes on: then only a scan that failed on it starts again.
    const bool asked = awaitingInit_;
    awaitingInit_ = false;
    if (!asked && State != E_BleScanState::InitializeError) return;
    State = E_BleScanState::Scan;
    Send(E_BluetoothSend::Scan, "", "");
    CallBackFun(State, address, data);
  } else if (state_r == E_BluetoothBack::InitializeError) {
    awaitingInit_ = false;
    State = E_BleScanState::InitializeError;
    initializeError_ = data;
    if (log_) log_->Warning("Bluetooth could not start: " + data);
    CallBackFun(E_BluetoothBack::InitializeError, address, data);
  } else if (state_r == E_BluetoothBack::BluetoothDeviceFound) {
    // Our devices by name; standard fitness sensors by the services they advertised.
    if (data.find("Vormek") == std::string::npos && SensorSightings::KindAt(address) == sensors::SensorKind::None)
      return;
    debugLog = data;
    CallBackFun(state_r, address, data);
  }
}

bool BleScan::IsRequest(const std::string& action, const std::string& data) {
  if (action != E_BluetoothSend::WriteCharacteristic) return false;
  const DataItems items = DataText::Split(data);
  // The kind in the fourth item may be anything. A longer write is no request, so identical copies
  // of it are all queued.
  return items.size() == 4 && items[2] == "24";
}

void BleScan::AddSendData(const std::string& action, const std::string& address, const std::string& data) {
  // A request still waiting will be answered with the same frame; a second copy only delays what follows it.
  if (IsRequest(action, data))
    for (const Entry& e : send_datas)
      if (e[0] == action && e[1] == address && e[2] == data) return;
  if (send_datas.size() >= kMaxWaiting) {
    // Only the first drop of a burst is logged here, so a stalled queue can't flood the log;
    // ReportDrops gives the total later. With 500 waiting, three more commands make one warning
    // now and "3 commands" afterwards.
    if (burstDropped_ == 0 && log_)
      log_->Warning("BleScan: send queue full (" + std::to_string(kMaxWaiting) + " waiting); dropping new commands");
    ++dropped_;
    ++burstDropped_;
    return;
  }
  ReportDrops();
  send_datas.push_back({action, address, data});
}

void BleScan::ReportDrops() {
  if (burstDropped_ == 0) return;
  if (log_) log_->Warning("BleScan: " + std::to_string(burstDropped_) + " commands were dropped while the send queue was full");
  burstDropped_ = 0;
}

void BleScan::SendData() {
  if (send_datas.empty()) return;
  // Taken off the queue before sending, so commands appended during the send can't disturb it.
  const Entry head = std::move(send_datas.front());
  send_datas.pop_front();
  if (head[0] == E_BluetoothSend::Connect) Send(E_BluetoothSend::StopScan, head[1], head[2]);
  Send(head[0], head[1], head[2]);
  // Reports the burst even if no further command is ever added.
  if (send_datas.empty()) ReportDrops();
}
