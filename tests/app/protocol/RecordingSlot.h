#pragma once
// A device slot double for the data items: keeps every data text sent and the receiver it was given.
#include <functional>
#include <string>
#include <vector>

#include "app/protocol/DataSlot.h"

class RecordingSlot : public DataSlot {
 public:
  void SendData(const std::string& data) override { sent.push_back(data); }
  void SetReceiveDataFun(std::function<void(const std::string&)> fun) override { receiver = std::move(fun); }
  std::vector<std::string> sent;
  std::function<void(const std::string&)> receiver;
};
