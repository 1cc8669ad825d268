#pragma once
// One scanned device in the scan list: shows its name and hands its record to the list when tapped.
#include <functional>
#include <memory>
#include <string>

#include "app/device/DeviceFound.h"
#include "engine/Component.h"

class ButtonFun : public engine::Component {
 public:
  using DeviceFun = std::function<void(std::shared_ptr<DeviceFound>)>;
  std::shared_ptr<DeviceFound> device = std::make_shared<DeviceFound>();
  DeviceFun Fun;

  // name is the entry text "address,name".
  void SetName(const std::string& name, DeviceFun fun);
  void OnClick();
};
