#pragma once
// The simulated link's gateway: the same triples as the command interface, passed to whichever simulated device
// (BleMock) registered itself; without one, actions go nowhere.
#include <string>

#include "app/device/BleLink.h"
#include "app/protocol/Listener.h"

class BleInterfaceMock : public BleLink {
 public:
  using Triple = Listener<const std::string&, const std::string&, const std::string&>;
  static BleInterfaceMock& GetInstance();

  BleInterfaceMock() = default;
  BleInterfaceMock(const BleInterfaceMock&) = delete;
  BleInterfaceMock& operator=(const BleInterfaceMock&) = delete;

  Triple CallBackFun;
  Triple SendFun;

  void SetReceiveFun(ReceiveFun fun) override { CallBackFun.Set(std::move(fun)); }
  void SetSendFun(Triple::Fun fun) { SendFun.Set(std::move(fun)); }
  // The simulated device registers with itself as owner, so a destroyed device no longer receives actions.
  template <class Owner>
  void SetSendFun(Owner& owner, Triple::Fun fun) {
    SendFun.Set(owner, std::move(fun));
  }
  void SendData(const std::string& action, const std::string& address, const std::string& data) override {
    SendFun(action, address, data);
  }
  void ReceiveData(const std::string& action, const std::string& address, const std::string& data) {
    CallBackFun(action, address, data);
  }
};
