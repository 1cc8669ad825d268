#pragma once
// Name and address of a scanned device. Slots share the record they are given (std::shared_ptr), so it lives as
// long as anyone remembers it, whatever screen or button made it.
#include <string>

struct DeviceFound {
  std::string name;
  std::string address;
};
