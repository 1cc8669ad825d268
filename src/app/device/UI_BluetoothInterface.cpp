#include "app/device/UI_BluetoothInterface.h"

#include "app/device/StandardSensor.h"

#include <vector>

#include "app/device/DeviceSingletons.h"
#include "app/device/E_BluetoothBack.h"
#include "app/device/E_BluetoothSend.h"
#include "app/protocol/DataText.h"
#include "engine/Log.h"

using platform::ble::Bytes;

UI_BluetoothInterface& UI_BluetoothInterface::GetInstance() { return DeviceSingletons::Interface(); }

void UI_BluetoothInterface::SetCentral(platform::ble::Central* central) {
  // Setting the same central again must not renew the token, or the answers still on their way
  // would be lost.
  if (central == central_) return;
  if (initPending_) {
    // The old backend's answer will be ignored, so the scanner would wait for it forever.
    owed_.push_back({E_BluetoothBack::InitializeError, "", "the Bluetooth backend changed while it was starting"});
    initPending_ = false;
  }
  central_ = central;
  // Lets the warning appear once more if the new central is null.
  reportedMissingCentral_ = false;
  // Replacing the token expires the copies held by callbacks of the previous central.
  alive_ = std::make_shared<char>(0);
}

void UI_BluetoothInterface::Report(const std::string& word, const std::string& address, const std::string& data) {
  CallBackFun(word, address, data);
}

void UI_BluetoothInterface::Poll() {
  // The list is moved out first because a report can lead to SendData, which may add to owed_
  // during the loop. Such additions wait for the next Poll.
  auto owed = std::move(owed_);
  owed_.clear();
  for (const auto& [w, a, d] : owed) Report(w, a, d);
  // Read after the reports, so a central replaced by one of them is the one polled.
  if (central_) central_->Poll();
}

// Tells whether an action can go ahead, and logs the absence once for each SetCentral instead of
// at every command.
bool UI_BluetoothInterface::HaveCentral(const std::string& action) {
  if (central_) return true;
  if (!reportedMissingCentral_ && log_)
    log_->Warning("Bluetooth: no central backend is available; \"" + action + "\" and later actions go nowhere");
  reportedMissingCentral_ = true;
  return false;
}

void UI_BluetoothInterface::SendData(const std::string& action, const std::string& address, const std::string& data) {
  const auto alive = Alive();
  if (action == E_BluetoothSend::Initialize) {
    if (!HaveCentral(action)) {
      // Answered on the next Poll, like a backend's answer, so the scanner has entered "Initialize" by then.
      owed_.push_back({E_BluetoothBack::InitializeError, "",
                       "no Bluetooth backend is available; start with --device bluez on a system with BlueZ, or "
                       "--device sim"});
      return;
    }
    platform::ble::Central* central = central_;
    initPending_ = true;
    central->Initialize({[this, alive, central] {
                           if (alive.expired()) return;
                           initPending_ = false;
                           central->SetScanMode(platform::ble::ScanMode::LowLatency);
                           central->SetConnectionPriority(platform::ble::ConnectionPriority::High);
                           Report(E_BluetoothBack::InitializeSucceeded, "", "");
                         },
                         [this, alive, central](const std::string& error) {
                           if (alive.expired()) return;
                           initPending_ = false;
                           // Once the adapter is switched on (by this request or by the user), try again.
                           central->SetPoweredOn([this, alive] {
                             if (!alive.expired() && !initPending_) SendData(E_BluetoothSend::Initialize, "", "");
                           });
                           central->RequestEnable();
                           Report(E_BluetoothBack::InitializeError, "", error);
                         }});
  } else if (action == E_BluetoothSend::Scan) {
    if (!HaveCentral(action)) return;
    platform::ble::ScanOptions options;
    options.clearSeenPeripherals = true;
    options.rssiOnly = false;
    options.recordType = 255;
    central_->SetFoundWithServices([this, alive](const std::string& addr, const std::string& name,
                                                 const std::vector<std::string>& services) {
      if (alive.expired()) return;
      // The scanner keeps standard sensors by the kind noted here.
      SensorSightings::Note(addr, SensorKindOfServices(services));
      Report(E_BluetoothBack::BluetoothDeviceFound, addr, name);
    });
    central_->Scan(options, {[this, alive](const std::string& addr, const std::string& name) {
                               if (!alive.expired()) Report(E_BluetoothBack::BluetoothDeviceFound, addr, name);
                             },
                             [this, alive](const std::string& addr, const std::string& name, int, const Bytes&) {
                               if (!alive.expired()) Report(E_BluetoothBack::BluetoothDeviceFound, addr, name);
                             }});
  } else if (action == E_BluetoothSend::StopScan) {
    if (HaveCentral(action)) central_->StopScan();
  } else if (action == E_BluetoothSend::Connect) {
    if (!HaveCentral(action)) return;
    central_->Connect(address, {[this, alive](const std::string& addr, const std::string& service,
                                              const std::string& characteristic) {
                                  if (!alive.expired()) Report(E_BluetoothBack::Connect, addr, service + "," + characteristic);
                                },
                                [this, alive](const std::string& addr) {
                                  if (!alive.expired()) Report(E_BluetoothBack::Disconnect, addr, "");
                                }});
  } else if (action == E_BluetoothSend::Disconnect) {
    if (!HaveCentral(action)) return;
    central_->Disconnect(address, [this, alive](const std::string& addr) {
      if (!alive.expired()) Report(E_BluetoothBack::Disconnect, addr, "");
    });
  } else if (action == E_BluetoothSend::SubscribeCharacteristicWithDeviceAddress) {
    const DataItems items = DataText::Split(data);
    if (items.size() != 2) {
      Report(E_BluetoothBack::DataLenthError, address, "");
      return;
    }
    if (!HaveCentral(action)) return;
    central_->Subscribe(address, std::string(items[0]), std::string(items[1]),
                        {[this, alive](const std::string& addr, const std::string& characteristic) {
                           if (!alive.expired())
                             Report(E_BluetoothBack::SubscribeWithDeviceAddressSucceeded, addr, characteristic);
                         },
                         [this, alive](const std::string& addr, const std::string& characteristic, const Bytes& bytes) {
                           if (!alive.expired())
                             Report(E_BluetoothBack::ReceiveDataDeviceAddress, addr,
                                    DataText::FrameText(characteristic, bytes));
                         }});
  } else if (action == E_BluetoothSend::ReadCharacteristic) {
    const DataItems items = DataText::Split(data);
    if (items.size() != 3) {
      Report(E_BluetoothBack::DataLenthError, address, "");
      return;
    }
    if (!HaveCentral(action)) return;
    address_p = address;
    central_->Read(address, std::string(items[0]), std::string(items[1]),
                   [this, alive](const std::string& characteristic, const Bytes& bytes) {
                     if (alive.expired()) return;
                     Report(E_BluetoothBack::ReadData, address_p, DataText::FrameText(characteristic, bytes));
                     address_p.clear();
                   });
  } else if (action == E_BluetoothSend::WriteCharacteristic) {
    debugLog = "_WriteCharacteristic:" + data;
    const std::vector<std::string> items = DataText::SplitAll(data);
    if (items.size() < 3) {
      Report(E_BluetoothBack::DataLenthError, address, "");
      return;
    }
    Bytes bytes;
    bytes.reserve(items.size() - 2);
    for (size_t i = 2; i < items.size(); ++i) {
      const auto v = DataText::ParseInteger(items[i]);
      if (!v || *v < 0 || *v > 255) {
        Report(E_BluetoothBack::DataError, address, "");
        return;
      }
      bytes.push_back(static_cast<uint8_t>(*v));
    }
    if (!HaveCentral(action)) return;
    address_p = address;
    central_->Write(address, items[0], items[1], bytes, true, [this, alive](const std::string& characteristic) {
      if (alive.expired()) return;
      Report(E_BluetoothBack::WriteSucceeded, address_p, characteristic);
      address_p.clear();
    });
  } else if (action == E_BluetoothSend::UnSubscribeCharacteristic) {
    const DataItems items = DataText::Split(data);
    if (items.size() != 2) {
      Report(E_BluetoothBack::DataLenthError, address, "");
      return;
    }
    if (!HaveCentral(action)) return;
    address_p = address;
    central_->Unsubscribe(address, std::string(items[0]), std::string(items[1]),
                          [this, alive](const std::string& characteristic) {
                            if (alive.expired()) return;
                            Report(E_BluetoothBack::UnSubscribeSucceeded, address_p, characteristic);
                            address_p.clear();
                          });
  }
}
