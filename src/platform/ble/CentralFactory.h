#pragma once
// Creates the central backend that the "device" setting names. "bluez" gives the BlueZ central; "sim" (the
// simulated device is app code over the same triples) and anything else give none.
#include <memory>
#include <string>

#include "platform/ble/BluezCentral.h"

namespace platform::ble {

std::unique_ptr<Central> MakeCentral(const std::string& device, BluezCentral::LogFn log = {});

}  // namespace platform::ble
