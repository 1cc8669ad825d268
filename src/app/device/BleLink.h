#pragma once
// The message-triple gateway to a device link: action words go down, callback words come up to one receiver.
// The command interface over the Bluetooth central and the simulated link both offer it.
#include <functional>
#include <string>

class BleLink {
 public:
  using ReceiveFun = std::function<void(const std::string& word, const std::string& address, const std::string& data)>;
  virtual ~BleLink() = default;
  // The last registration wins; an empty function unregisters.
  virtual void SetReceiveFun(ReceiveFun fun) = 0;
  virtual void SendData(const std::string& action, const std::string& address, const std::string& data) = 0;
};
