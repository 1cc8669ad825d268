#pragma once
// What the data items need of their device slot: a way to send a data text to the device, and to be handed every
// frame text the device notifies. The device slots implement it; tests use a recording one.
#include <functional>
#include <string>

class DataSlot {
 public:
  virtual ~DataSlot() = default;
  // data begins with the kind id, for example "24,23".
  virtual void SendData(const std::string& data) = 0;
  virtual void SetReceiveDataFun(std::function<void(const std::string&)> fun) = 0;
};
