#include "platform/ble/testing/FakeBluez.h"

#include <sdbus-c++/sdbus-c++.h>

namespace platform::ble::testing {
namespace {

const std::string kAdapter = "org.bluez.Adapter1";
const std::string kDevice = "org.bluez.Device1";
const std::string kGattService = "org.bluez.GattService1";
const std::string kGattChar = "org.bluez.GattCharacteristic1";
const std::string kAdapterPath = "/org/bluez/hci0";
using VariantMap = std::map<std::string, sdbus::Variant>;

// Bytes {0x34, 0x12, 0xAA} give one entry: key 0x34 | 0x12 << 8 = 0x1234 with the data {0xAA}.
std::map<uint16_t, sdbus::Variant> Manufacturer(const FakeBluez::Bytes& bytes) {
  // The first two bytes are the company id (little-endian), the rest its data.
  std::map<uint16_t, sdbus::Variant> out;
  // Fewer than two bytes cannot hold an id, so a device added without manufacturer data reports an
  // empty map. Exactly two bytes give an id with empty data.
  if (bytes.size() < 2) return out;
  out[static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))] = sdbus::Variant(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()));
  return out;
}

}  // namespace

// No exception of type sdbus::Error leaves here: it becomes the text of Error(). If opening the
// bus fails, bus_ stays null, and the other methods check for that.
FakeBluez::FakeBluez(Options options) : options_(options), powered_(options.powered) {
  try {
    bus_ = sdbus::createSystemBusConnection();
    // Rooted at "/", so one GetManagedObjects call reaches the adapter, devices and GATT objects
    // alike. The floating slot ties the manager's lifetime to the connection.
    bus_->addObjectManager("/", sdbus::floating_slot);
    if (options_.adapter) BuildAdapter();
    // The name is taken last, so a client that waits for org.bluez to appear finds the adapter
    // already exported.
    bus_->requestName("org.bluez");
  } catch (const sdbus::Error& e) {
    error_ = e.getName() + ": " + e.getMessage();
  }
}

FakeBluez::~FakeBluez() {
  // The exported objects were created on the connection, so they are destroyed before it.
  devices_.clear();
  adapter_.reset();
  bus_.reset();
}

int FakeBluez::Fd() const { return bus_ ? bus_->getEventLoopPollData().fd : -1; }

// Returns true also when nothing was waiting. The cap of 10000 requests lets the caller get its
// thread back even if a client keeps sending.
bool FakeBluez::Process() {
  if (!bus_) return false;
  try {
    for (int i = 0; i < 10000 && bus_->processPendingRequest(); ++i) {
    }
    return true;
  } catch (const sdbus::Error&) {
    // An error here is treated as the end of the bus. With bus_ null, later calls return false at
    // once, and the emptied map makes lookups by address find nothing.
    devices_.clear();
    adapter_.reset();
    bus_.reset();
    return false;
  }
}

void FakeBluez::BuildAdapter() {
  adapter_ = sdbus::createObject(*bus_, kAdapterPath);
  auto& a = *adapter_;
  a.registerProperty("Address").onInterface(kAdapter).withGetter([] { return std::string("00:1A:7D:DA:71:13"); });
  // The attempt is recorded before the refusal, so a test can see it was made. A thrown
  // sdbus::Error goes back to the client as a D-Bus error reply, and powered_ keeps its value.
  a.registerProperty("Powered").onInterface(kAdapter).withGetter([this] { return powered_; }).withSetter([this](const bool& on) {
    calls.push_back(std::string("SetPowered ") + (on ? "true" : "false"));
    if (options_.refusePower) throw sdbus::Error("org.bluez.Error.Blocked", "Blocked through rfkill");
    powered_ = on;
    adapter_->emitPropertiesChangedSignal(kAdapter, {"Powered"});
  });
  a.registerProperty("Discovering").onInterface(kAdapter).withGetter([this] { return discovering_; });
  a.registerMethod("SetDiscoveryFilter").onInterface(kAdapter).implementedAs([this](const VariantMap& filter) {
    calls.push_back("SetDiscoveryFilter");
    // A key missing from the filter leaves the value observed earlier in place.
    if (auto it = filter.find("Transport"); it != filter.end()) filterTransport = it->second.get<std::string>();
    if (auto it = filter.find("DuplicateData"); it != filter.end()) filterDuplicateData = it->second.get<bool>();
  });
  a.registerMethod("StartDiscovery").onInterface(kAdapter).implementedAs([this] {
    calls.push_back("StartDiscovery");
    if (!powered_) throw sdbus::Error("org.bluez.Error.NotReady", "Resource Not Ready");
    discovering_ = true;
    adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
  });
  a.registerMethod("StopDiscovery").onInterface(kAdapter).implementedAs([this] {
    calls.push_back("StopDiscovery");
    // Stopping needs a running discovery, while StartDiscovery during a running one succeeds and
    // signals again.
    if (!discovering_) throw sdbus::Error("org.bluez.Error.Failed", "No discovery started");
    discovering_ = false;
    adapter_->emitPropertiesChangedSignal(kAdapter, {"Discovering"});
  });
  // Exports what was registered above, so registrations have to come before it.
  a.finishRegistration();
}

// The pointer stays valid while other devices come and go, because std::map does not move its
// elements; it ends when this device is erased.
FakeBluez::Device* FakeBluez::Find(const std::string& address) {
  auto it = devices_.find(address);
  return it == devices_.end() ? nullptr : &it->second;
}
const FakeBluez::Device* FakeBluez::Find(const std::string& address) const {
  auto it = devices_.find(address);
  return it == devices_.end() ? nullptr : &it->second;
}

// Address 11:22:33:44:55:66 becomes /org/bluez/hci0/dev_11_22_33_44_55_66. Colons are not allowed
// in a D-Bus object path.
std::string FakeBluez::DevicePath(const std::string& address) const {
  std::string p = kAdapterPath + "/dev_" + address;
  for (char& c : p)
    if (c == ':') c = '_';
  return p;
}

bool FakeBluez::Connected(const std::string& address) const {
  const Device* d = Find(address);
  return d && d->connected;
}
bool FakeBluez::Notifying(const std::string& address) const {
  const Device* d = Find(address);
  return d && d->notifying;
}

void FakeBluez::BuildDevice(Device& d) {
  d.object = sdbus::createObject(*bus_, DevicePath(d.address));
  auto& o = *d.object;
  Device* dev = &d;
  o.registerProperty("Address").onInterface(kDevice).withGetter([dev] { return dev->address; });
  if (d.name) o.registerProperty("Name").onInterface(kDevice).withGetter([dev] { return dev->name.value_or(""); });
  o.registerProperty("Alias").onInterface(kDevice).withGetter([dev] { return dev->name.value_or(dev->address); });
  o.registerProperty("Adapter").onInterface(kDevice).withGetter([] { return sdbus::ObjectPath(kAdapterPath); });
  if (d.inRange) o.registerProperty("RSSI").onInterface(kDevice).withGetter([dev] { return dev->rssi; });
  o.registerProperty("UUIDs").onInterface(kDevice).withGetter([dev] { return dev->uuids; });
  o.registerProperty("ManufacturerData").onInterface(kDevice).withGetter([dev] { return Manufacturer(dev->manufacturer); });
  o.registerProperty("Connected").onInterface(kDevice).withGetter([dev] { return dev->connected; });
  o.registerProperty("ServicesResolved").onInterface(kDevice).withGetter([dev] { return dev->resolved; });
  o.registerProperty("Paired").onInterface(kDevice).withGetter([] { return false; });
  o.registerProperty("Trusted").onInterface(kDevice).withGetter([] { return false; });
  o.registerMethod("Connect").onInterface(kDevice).implementedAs([this, dev] {
    calls.push_back("Connect " + dev->address);
    if (!powered_) throw sdbus::Error("org.bluez.Error.NotReady", "Resource Not Ready");
    if (failConnect) throw sdbus::Error("org.bluez.Error.Failed", "le-connection-abort-by-local");
    if (dev->connected) return;
    SetLink(*dev, true);
  });
  o.registerMethod("Disconnect").onInterface(kDevice).implementedAs([this, dev] {
    calls.push_back("Disconnect " + dev->address);
    if (dev->connected) SetLink(*dev, false);
  });
  o.finishRegistration();
}

void FakeBluez::SetLink(Device& d, bool connected) {
  d.connected = connected;
  d.object->emitPropertiesChangedSignal(kDevice, {"Connected"});
  if (connected && stallDiscovery) return;
  if (connected) {
    if (d.gatt.empty()) BuildGatt(d);
    d.resolved = true;
  } else {
    d.resolved = false;
    d.notifying = false;
  }
  d.object->emitPropertiesChangedSignal(kDevice, {"ServicesResolved"});
}

// Fills d.gatt in a fixed order: generic service, its characteristic, the device's own service,
// its characteristic. Notify() depends on the last one being at index 3.
void FakeBluez::BuildGatt(Device& d) {
  const std::string base = DevicePath(d.address);
  Device* dev = &d;
  // The getters run long after this function has returned, so they capture the texts by value.
  auto service = [&](const std::string& path, const std::string& uuid) {
    auto s = sdbus::createObject(*bus_, path);
    s->registerProperty("UUID").onInterface(kGattService).withGetter([uuid] { return uuid; });
    s->registerProperty("Primary").onInterface(kGattService).withGetter([] { return true; });
    s->registerProperty("Device").onInterface(kGattService).withGetter([base] { return sdbus::ObjectPath(base); });
    s->finishRegistration();
    s->emitInterfacesAddedSignal();
    d.gatt.push_back(std::move(s));
  };
  // `device` marks the device's own characteristic. The other one has an empty Value, lists only
  // "read" in its flags and refuses StartNotify.
  auto characteristic = [&](const std::string& path, const std::string& servicePath, const std::string& uuid,
                            bool device) {
    auto c = sdbus::createObject(*bus_, path);
    c->registerProperty("UUID").onInterface(kGattChar).withGetter([uuid] { return uuid; });
    c->registerProperty("Service").onInterface(kGattChar).withGetter([servicePath] { return sdbus::ObjectPath(servicePath); });
    c->registerProperty("Value").onInterface(kGattChar).withGetter([dev, device] { return device ? dev->value : Bytes{}; });
    c->registerProperty("Notifying").onInterface(kGattChar).withGetter([dev, device] { return device && dev->notifying; });
    c->registerProperty("Flags").onInterface(kGattChar).withGetter([device] {
      return device ? std::vector<std::string>{"read", "write", "notify"} : std::vector<std::string>{"read"};
    });
    // A plain pointer is enough, as the object owns the handlers that use it, and moving the
    // unique_ptr into d.gatt does not move the object.
    sdbus::IObject* self = c.get();
    // Answers with the scripted readValue for both characteristics, not with the value last
    // notified.
    c->registerMethod("ReadValue").onInterface(kGattChar).implementedAs([this, dev](const VariantMap&) {
      calls.push_back("ReadValue " + dev->address);
      if (!dev->connected) throw sdbus::Error("org.bluez.Error.Failed", "Not connected");
      return readValue;
    });
    c->registerMethod("WriteValue").onInterface(kGattChar).implementedAs([this, dev](const Bytes& value, const VariantMap& o) {
      calls.push_back("WriteValue " + dev->address);
      if (!dev->connected) throw sdbus::Error("org.bluez.Error.Failed", "Not connected");
      Write w{dev->address, value, "request"};
      if (auto it = o.find("type"); it != o.end()) w.type = it->second.get<std::string>();
      // Recorded before onWrite runs, so the callback already finds the write in `writes`. A
      // Notify made from the callback goes out ahead of the reply to this write.
      writes.push_back(w);
      if (onWrite) onWrite(w);
    });
    c->registerMethod("StartNotify").onInterface(kGattChar).implementedAs([this, dev, self, device] {
      calls.push_back("StartNotify " + dev->address);
      if (!device) throw sdbus::Error("org.bluez.Error.NotSupported", "Operation is not supported");
      if (!dev->connected) throw sdbus::Error("org.bluez.Error.Failed", "Not connected");
      dev->notifying = true;
      self->emitPropertiesChangedSignal(kGattChar, {"Notifying"});
    });
    c->registerMethod("StopNotify").onInterface(kGattChar).implementedAs([this, dev, self] {
      calls.push_back("StopNotify " + dev->address);
      dev->notifying = false;
      self->emitPropertiesChangedSignal(kGattChar, {"Notifying"});
    });
    c->finishRegistration();
    c->emitInterfacesAddedSignal();
    d.gatt.push_back(std::move(c));
  };
  service(base + "/service0001", "00001800-0000-1000-8000-00805f9b34fb");
  characteristic(base + "/service0001/char0002", base + "/service0001", "00002a00-0000-1000-8000-00805f9b34fb", false);
  service(base + "/service000a", d.service);
  characteristic(base + "/service000a/char000b", base + "/service000a", d.characteristic, true);
}

void FakeBluez::RemoveGatt(Device& d) {
  // Emitted in reverse, so a characteristic is reported gone before its service, and before
  // clear() destroys the objects that send the signals.
  for (auto it = d.gatt.rbegin(); it != d.gatt.rend(); ++it) (*it)->emitInterfacesRemovedSignal();
  d.gatt.clear();
}

void FakeBluez::AddDevice(const std::string& address, std::optional<std::string> name, Bytes manufacturer) {
  // Checked before devices_[address], which would create a record. Adding a known address again
  // changes nothing.
  if (!bus_ || Find(address)) return;
  Device& d = devices_[address];
  d.address = address;
  d.name = std::move(name);
  d.manufacturer = std::move(manufacturer);
  BuildDevice(d);
  d.object->emitInterfacesAddedSignal();
}

void FakeBluez::AddSensor(const std::string& address, const std::string& name, const std::string& service,
                          const std::string& characteristic) {
  if (!bus_ || Find(address)) return;
  Device& d = devices_[address];
  d.address = address;
  d.name = name;
  d.uuids = {service};
  // Replaces the default service and characteristic before any link exists, since BuildGatt reads
  // them when the device first connects.
  d.service = service;
  d.characteristic = characteristic;
  BuildDevice(d);
  d.object->emitInterfacesAddedSignal();
}

void FakeBluez::AddCachedDevice(const std::string& address, const std::string& name) {
  if (!bus_ || Find(address)) return;
  Device& d = devices_[address];
  d.address = address;
  d.name = name;
  d.inRange = false;
  BuildDevice(d);
  d.object->emitInterfacesAddedSignal();
}

void FakeBluez::Advertise(const std::string& address) {
  Device* d = Find(address);
  if (!d || !bus_) return;
  if (!d->inRange) {
    // Seen again: registered again, silently, with its RSSI.
    d->inRange = true;
    d->object.reset();
    BuildDevice(*d);
  }
  d->rssi = static_cast<int16_t>(d->rssi == -60 ? -61 : -60);
  d->object->emitPropertiesChangedSignal(kDevice, {"RSSI"});
}

void FakeBluez::SetName(const std::string& address, const std::string& name) {
  Device* d = Find(address);
  if (!d || !bus_) return;
  // A property cannot be added to a registered object, so the object is registered again, silently, with it.
  const bool had = d->name.has_value();
  d->name = name;
  if (!had) {
    // Only the device object is replaced; the record stays where it is, so GATT handlers pointing
    // to it remain valid.
    d->object.reset();
    BuildDevice(*d);
  }
  d->object->emitPropertiesChangedSignal(kDevice, {"Name", "Alias"});
}

void FakeBluez::RemoveDevice(const std::string& address) {
  Device* d = Find(address);
  if (!d || !bus_) return;
  // Children are announced gone before the device itself, and the signals are sent while the
  // objects still exist. The erase at the end also ends `d`.
  RemoveGatt(*d);
  d->object->emitInterfacesRemovedSignal();
  devices_.erase(address);
}

void FakeBluez::DropLink(const std::string& address) {
  Device* d = Find(address);
  if (d && d->connected && bus_) SetLink(*d, false);
}

// Switching off drops the links and ends discovery before the Powered signal goes out. Switching
// on again restores neither.
void FakeBluez::SetPowered(bool on) {
  if (!adapter_ || powered_ == on) return;
  powered_ = on;
  if (!on) {
    for (auto& [a, d] : devices_)
      if (d.connected) SetLink(d, false);
    discovering_ = false;
  }
  adapter_->emitPropertiesChangedSignal(kAdapter, {"Powered", "Discovering"});
}

void FakeBluez::RemoveAdapter() {
  if (!adapter_) return;
  for (auto& [a, d] : devices_) {
    RemoveGatt(d);
    d.object->emitInterfacesRemovedSignal();
  }
  // Devices are released before the adapter is reported gone, which keeps the children-first order
  // of RemoveDevice.
  devices_.clear();
  adapter_->emitInterfacesRemovedSignal();
  adapter_.reset();
}

bool FakeBluez::Notify(const std::string& address, const Bytes& value) {
  Device* d = Find(address);
  // Fewer than four objects means the GATT tree is not there, so index 3 would not exist.
  if (!d || !d->notifying || d->gatt.size() < 4 || !bus_) return false;
  // Stored before the signal, because the signal takes its content from the Value getter.
  d->value = value;
  d->gatt[3]->emitPropertiesChangedSignal(kGattChar, {"Value"});
  return true;
}

}  // namespace platform::ble::testing
