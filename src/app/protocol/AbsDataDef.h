#pragma once
// The common part of every data item: its kind id, its status word and the slot it asks and writes through.
#include <string>
#include <string_view>

#include "app/protocol/DataSlot.h"
#include "app/protocol/E_dState.h"

class AbsDataDef {
 public:
  AbsDataDef(DataSlot* slot, std::string_view dataName);
  virtual ~AbsDataDef() = default;
  AbsDataDef(const AbsDataDef&) = delete;
  AbsDataDef& operator=(const AbsDataDef&) = delete;

  std::string dState = E_dState::Ideal;
  std::string ID;
  DataSlot* device;

  // Asks the device for a frame of this item's kind.
  void CallBackData();

 protected:
  void Send(const std::string& data) {
    if (device) device->SendData(data);
  }
};
