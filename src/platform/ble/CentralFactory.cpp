/*
 * Matches the text exactly, so "Bluez" or "" gives nullptr, which callers must check.
 */
#include "platform/ble/CentralFactory.h"

namespace platform::ble {

std::unique_ptr<Central> MakeCentral(const std::string& device, BluezCentral::LogFn log) {
  if (device == "bluez") return std::make_unique<BluezCentral>(std::move(log));
  return nullptr;
}

}  // namespace platform::ble
