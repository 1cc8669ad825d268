#pragma once
// The one gateway between the app and the Bluetooth LE central: each action triple runs exactly one central
// operation (or is refused with a report), each central callback becomes one report triple to the receiver.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/device/BleLink.h"
#include "app/protocol/Listener.h"
#include "platform/ble/Central.h"

namespace engine {
class Log;
}

class UI_BluetoothInterface : public BleLink {
 public:
  // Process-wide instance, created on first use (with no central until SetCentral).
  static UI_BluetoothInterface& GetInstance();

  explicit UI_BluetoothInterface(platform::ble::Central* central = nullptr) : central_(central) {}
  UI_BluetoothInterface(const UI_BluetoothInterface&) = delete;
  UI_BluetoothInterface& operator=(const UI_BluetoothInterface&) = delete;

  Listener<const std::string&, const std::string&, const std::string&> CallBackFun;
  std::string address_p;
  std::string debugLog;

  void SetReceiveFun(ReceiveFun fun) override { CallBackFun.Set(std::move(fun)); }
  void SendData(const std::string& action, const std::string& address, const std::string& data) override;

  // The central backend; callbacks it still holds from an earlier backend are ignored after a change. An
  // "Initialize" still waiting then is answered with "InitializeError" on the next Poll.
  void SetCentral(platform::ble::Central* central);
  // Once per frame: delivers the answers owed without a backend, then polls the central.
  void Poll();
  platform::ble::Central* GetCentral() const { return central_; }
  void SetLog(engine::Log* log) { log_ = log; }

 private:
  void Report(const std::string& word, const std::string& address, const std::string& data);
  // Callbacks into the central carry this; they do nothing once the interface is gone.
  std::weak_ptr<char> Alive() const { return alive_; }
  bool HaveCentral(const std::string& action);

  platform::ble::Central* central_;
  engine::Log* log_ = nullptr;
  bool reportedMissingCentral_ = false;
  bool initPending_ = false;  // an "Initialize" sent to the central has had no answer yet
  std::vector<std::array<std::string, 3>> owed_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
