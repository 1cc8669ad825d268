/*
 * Creates the interface, mock, scanner and controller on first request and returns the same object
 * on later calls. The scanner is built on the interface and the controller on both, so asking for
 * the controller brings the other two into being.
 */
#include "app/device/DeviceSingletons.h"

#include <memory>

#include "app/device/BleDeviceControll.h"
#include "app/device/BleInterfaceMock.h"
#include "app/device/BleScan.h"
#include "app/device/UI_BluetoothInterface.h"

namespace {
// Members are destroyed bottom-up: the controller unregisters from its link before the links go.
struct Holder {
  std::unique_ptr<UI_BluetoothInterface> iface;
  std::unique_ptr<BleInterfaceMock> mock;
  std::unique_ptr<BleScan> scan;
  std::unique_ptr<BleDeviceControll> ctl;
};
Holder& TheHolder() {
  static Holder holder;
  return holder;
}
}  // namespace

UI_BluetoothInterface& DeviceSingletons::Interface() {
  auto& h = TheHolder();
  if (!h.iface) h.iface = std::make_unique<UI_BluetoothInterface>();
  return *h.iface;
}

BleInterfaceMock& DeviceSingletons::Mock() {
  auto& h = TheHolder();
  if (!h.mock) h.mock = std::make_unique<BleInterfaceMock>();
  return *h.mock;
}

BleScan& DeviceSingletons::Scanner() {
  auto& h = TheHolder();
  if (!h.scan) h.scan = std::make_unique<BleScan>(&Interface());
  return *h.scan;
}

BleDeviceControll& DeviceSingletons::Controll() {
  auto& h = TheHolder();
  if (!h.ctl) {
    BleScan& scanner = Scanner();
    h.ctl = std::make_unique<BleDeviceControll>(scanner, Interface());
  }
  return *h.ctl;
}

// Follows the order of Holder's own destruction, users before what they use. References handed out
// earlier dangle afterwards; the next accessor call builds a new object.
void DeviceSingletons::Reset() {
  auto& h = TheHolder();
  h.ctl.reset();
  h.scan.reset();
  h.mock.reset();
  h.iface.reset();
}
