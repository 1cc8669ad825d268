#include "platform/ble/BluezCentral.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cctype>

namespace platform::ble {
namespace {

const std::string kService = "org.bluez";
const std::string kAdapter = "org.bluez.Adapter1";
const std::string kDevice = "org.bluez.Device1";
const std::string kGattService = "org.bluez.GattService1";
const std::string kGattChar = "org.bluez.GattCharacteristic1";
const std::string kObjectManager = "org.freedesktop.DBus.ObjectManager";
const std::string kProperties = "org.freedesktop.DBus.Properties";
// Messages read per Poll at most, so a flood cannot hold a frame; the rest waits for the next frame.
constexpr int kPollBudget = 4096;

using Props = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Props>;
using ReplyFn = std::function<void(sdbus::MethodReply*, const sdbus::Error*)>;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool SameAddress(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

template <typename T>
std::optional<T> Get(const Props& props, const std::string& key) {
  auto it = props.find(key);
  if (it == props.end() || !it->second.containsValueOfType<T>()) return std::nullopt;
  return it->second.get<T>();
}

Bytes ManufacturerBytes(const Props& props) {
  auto it = props.find("ManufacturerData");
  if (it == props.end() || !it->second.containsValueOfType<std::map<uint16_t, sdbus::Variant>>()) return {};
  // Company id (little-endian) then its data, for every company listed.
  Bytes out;
  for (const auto& [company, value] : it->second.get<std::map<uint16_t, sdbus::Variant>>()) {
    out.push_back(static_cast<uint8_t>(company & 0xff));
    out.push_back(static_cast<uint8_t>(company >> 8));
    if (value.containsValueOfType<std::vector<uint8_t>>())
      for (uint8_t b : value.get<std::vector<uint8_t>>()) out.push_back(b);
  }
  return out;
}

std::vector<std::string> Uuids(const Props& props) {
  auto it = props.find("UUIDs");
  if (it == props.end() || !it->second.containsValueOfType<std::vector<std::string>>()) return {};
  std::vector<std::string> out = it->second.get<std::vector<std::string>>();
  for (std::string& u : out)
    for (char& c : u) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string ErrorText(const sdbus::Error& e) { return e.getName() + ": " + e.getMessage(); }

bool IsGone(const sdbus::Error& e) {
  const std::string& n = e.getName();
  return n == "org.freedesktop.DBus.Error.UnknownObject" || n == "org.freedesktop.DBus.Error.UnknownMethod" ||
         n == "org.bluez.Error.NotConnected" || n == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         e.getMessage().find("Not connected") != std::string::npos;
}

// Sends one asynchronous call; a call that cannot even be sent is answered with its error at once.
void CallAsync(sdbus::IProxy& proxy, const std::string& iface, const std::string& method,
               const std::function<void(sdbus::MethodCall&)>& args, ReplyFn done) {
  try {
    auto call = proxy.createMethodCall(iface, method);
    if (args) args(call);
    proxy.callMethod(call, [done](sdbus::MethodReply& reply, const sdbus::Error* error) {
      if (done) done(error ? nullptr : &reply, error);
    });
  } catch (const sdbus::Error& e) {
    if (done) done(nullptr, &e);
  }
}

}  // namespace

BluezCentral::BluezCentral(LogFn log, std::string adapterName)
    : log_(std::move(log)), adapterName_(std::move(adapterName)) {}

BluezCentral::~BluezCentral() {
  proxies_.clear();
  matches_.clear();
  bus_.reset();
}

void BluezCentral::Log(LogLevel level, const std::string& text) const {
  if (log_) log_(level, "BlueZ: " + text);
}

int BluezCentral::BusFd() const { return bus_ ? bus_->getEventLoopPollData().fd : -1; }

bool BluezCentral::EnsureBus(std::string& why) {
  if (bus_) return true;
  try {
    bus_ = sdbus::createSystemBusConnection();
    auto add = [this](const std::string& rule, void (BluezCentral::*handler)(sdbus::Message&)) {
      sdbus::Slot slot = bus_->addMatch(rule, [this, handler](sdbus::Message& msg) { (this->*handler)(msg); });
      matches_.push_back(std::shared_ptr<void>(std::move(slot)));
    };
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager',member='InterfacesAdded'",
        &BluezCentral::OnInterfacesAdded);
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager',member='InterfacesRemoved'",
        &BluezCentral::OnInterfacesRemoved);
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
        &BluezCentral::OnPropertiesChanged);
    add("type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',"
        "arg0='org.bluez'",
        &BluezCentral::OnNameOwnerChanged);
    return true;
  } catch (const sdbus::Error& e) {
    matches_.clear();
    bus_.reset();
    why = "the system bus cannot be reached (" + e.getMessage() + "); is D-Bus running?";
    return false;
  }
}

void BluezCentral::DropBus(const std::string& why) {
  Log(LogLevel::Error, why);
  AllLinksEnded(why);
  problem_ = why;
  ready_ = false;
  proxies_.clear();
  matches_.clear();
  bus_.reset();
  adapter_.clear();
  powered_ = false;
  scanning_ = false;
  devices_.clear();
  services_.clear();
  chars_.clear();
  subs_.clear();
  FinishInit(why);
}

sdbus::IProxy& BluezCentral::Proxy(const std::string& path) {
  auto& p = proxies_[path];
  if (!p) p = sdbus::createProxy(*bus_, kService, path);
  return *p;
}

void BluezCentral::Initialize(InitCallbacks callbacks) {
  inits_.push_back(std::move(callbacks));
  if (inits_.size() > 1) return;  // answered with the one already asked
  std::string why;
  if (!EnsureBus(why)) {
    problem_ = why;
    Log(LogLevel::Error, why);
    FinishInit(why);
    return;
  }
  CallAsync(Proxy("/"), kObjectManager, "GetManagedObjects", {},
            [this](sdbus::MethodReply* reply, const sdbus::Error* error) {
              if (!error) {
                try {
                  OnManagedObjects(*reply);
                  return;
                } catch (const sdbus::Error& e) {
                  FinishInit("BlueZ sent an object list that cannot be read (" + e.getMessage() + ")");
                  return;
                }
              }
              const std::string& n = error->getName();
              std::string why;
              if (n == "org.freedesktop.DBus.Error.ServiceUnknown" || n == "org.freedesktop.DBus.Error.NameHasNoOwner")
                why = "bluetoothd is not running (no org.bluez on the system bus); start it with "
                      "'systemctl start bluetooth'";
              else if (n == "org.freedesktop.DBus.Error.AccessDenied")
                why = "permission denied by the system bus policy (" + error->getMessage() +
                      "); the user needs access to org.bluez (see README, Real devices)";
              else
                why = "BlueZ did not answer (" + ErrorText(*error) + ")";
              problem_ = why;
              Log(LogLevel::Error, why);
              FinishInit(why);
            });
}

void BluezCentral::OnManagedObjects(sdbus::MethodReply& reply) {
  std::map<sdbus::ObjectPath, Interfaces> objects;
  reply >> objects;
  adapter_.clear();
  devices_.clear();
  services_.clear();
  chars_.clear();
  for (const auto& [path, ifaces] : objects) AddInterfaces(path, ifaces);
  const std::string why = AdapterUnusable();
  problem_ = why;
  if (!why.empty()) Log(LogLevel::Error, why);
  FinishInit(why);
}

void BluezCentral::FinishInit(const std::string& error) {
  ready_ = error.empty() && bus_;
  auto waiting = std::move(inits_);
  inits_.clear();
  for (auto& cb : waiting)
    Defer([cb, error] {
      if (error.empty()) {
        if (cb.succeeded) cb.succeeded();
      } else if (cb.failed) {
        cb.failed(error);
      }
    });
}

std::string BluezCentral::AdapterUnusable() const {
  if (adapter_.empty())
    return adapterName_.empty() ? "no Bluetooth adapter found" : "no Bluetooth adapter " + adapterName_ + " found";
  if (!powered_) return "the Bluetooth adapter " + adapter_.substr(adapter_.rfind('/') + 1) + " is off";
  return "";
}

void BluezCentral::AddInterfaces(const std::string& path, const Interfaces& interfaces) {
  for (const auto& [iface, props] : interfaces) {
    if (iface == kAdapter) {
      const std::string name = path.substr(path.rfind('/') + 1);
      if (!adapter_.empty() || (!adapterName_.empty() && name != adapterName_)) continue;
      adapter_ = path;
      powered_ = Get<bool>(props, "Powered").value_or(false);
    } else if (iface == kDevice) {
      DeviceObj& d = devices_[path];
      d.address = Get<std::string>(props, "Address").value_or(d.address);
      if (auto n = Get<std::string>(props, "Name")) d.name = *n;
      d.rssi = Get<int16_t>(props, "RSSI").value_or(d.rssi);
      d.manufacturer = ManufacturerBytes(props);
      d.uuids = Uuids(props);
      d.connected = Get<bool>(props, "Connected").value_or(false);
      d.servicesResolved = Get<bool>(props, "ServicesResolved").value_or(false);
    } else if (iface == kGattService) {
      ServiceObj& s = services_[path];
      if (auto dev = Get<sdbus::ObjectPath>(props, "Device")) s.device = *dev;
      s.uuid = Lower(Get<std::string>(props, "UUID").value_or(""));
    } else if (iface == kGattChar) {
      CharObj& c = chars_[path];
      if (auto svc = Get<sdbus::ObjectPath>(props, "Service")) c.service = *svc;
      c.uuid = Lower(Get<std::string>(props, "UUID").value_or(""));
    }
  }
}

void BluezCentral::OnInterfacesAdded(sdbus::Message& msg) {
  sdbus::ObjectPath path;
  Interfaces ifaces;
  try {
    msg >> path >> ifaces;
  } catch (const sdbus::Error&) {
    return;
  }
  const bool hadAdapter = !adapter_.empty();
  AddInterfaces(path, ifaces);
  if (!hadAdapter && !adapter_.empty()) {
    problem_ = AdapterUnusable();
    Log(LogLevel::Info, "adapter " + adapter_ + " appeared");
  }
  if (ifaces.count(kDevice) && scanning_) Sighted(path);
  if (ifaces.count(kGattChar)) {
    // Characteristics of a device already resolved (services changed) still reach a Connect waiting for them.
    auto c = chars_.find(path);
    if (c != chars_.end()) {
      auto s = services_.find(c->second.service);
      if (s != services_.end()) {
        auto d = devices_.find(s->second.device);
        if (d != devices_.end() && d->second.servicesResolved) ReportCharacteristics(d->first);
      }
    }
  }
}

void BluezCentral::OnInterfacesRemoved(sdbus::Message& msg) {
  sdbus::ObjectPath path;
  std::vector<std::string> ifaces;
  try {
    msg >> path >> ifaces;
  } catch (const sdbus::Error&) {
    return;
  }
  for (const auto& iface : ifaces) {
    if (iface == kAdapter && path == adapter_) {
      AllLinksEnded("the Bluetooth adapter was removed");
      adapter_.clear();
      powered_ = false;
      scanning_ = false;
      ready_ = false;
      problem_ = "the Bluetooth adapter was removed";
      Log(LogLevel::Error, problem_);
    } else if (iface == kDevice) {
      LinkEnded(path, "the device was removed");
      devices_.erase(path);
    } else if (iface == kGattService) {
      services_.erase(path);
    } else if (iface == kGattChar) {
      chars_.erase(path);
      subs_.erase(path);
    }
  }
}

void BluezCentral::OnPropertiesChanged(sdbus::Message& msg) {
  const std::string path = msg.getPath();
  std::string iface;
  Props changed;
  try {
    msg >> iface >> changed;
  } catch (const sdbus::Error&) {
    return;
  }
  if (iface == kGattChar) {
    auto it = changed.find("Value");
    if (it == changed.end() || !it->second.containsValueOfType<std::vector<uint8_t>>()) return;
    auto s = subs_.find(path);
    auto c = chars_.find(path);
    if (s == subs_.end() || !s->second.active || c == chars_.end() || !s->second.callbacks.data) return;
    Defer([cb = s->second.callbacks.data, address = s->second.address, uuid = c->second.uuid,
           value = it->second.get<std::vector<uint8_t>>()] { cb(address, uuid, value); });
  } else if (iface == kDevice) {
    auto d = devices_.find(path);
    if (d == devices_.end()) return;
    DeviceObj& dev = d->second;
    bool sighted = false;
    if (auto n = Get<std::string>(changed, "Name")) {
      dev.name = *n;
      sighted = true;
    }
    if (auto r = Get<int16_t>(changed, "RSSI")) {
      dev.rssi = *r;
      sighted = true;
    }
    if (changed.count("UUIDs")) {
      dev.uuids = Uuids(changed);
      sighted = true;
    }
    if (changed.count("ManufacturerData")) {
      dev.manufacturer = ManufacturerBytes(changed);
      sighted = true;
    }
    if (sighted && scanning_) Sighted(path);
    if (auto c = Get<bool>(changed, "Connected")) {
      dev.connected = *c;
      if (!*c) {
        dev.servicesResolved = false;
        // While a Connect is under way its own answer decides (the drop may be of the link before it).
        auto l = links_.find(path);
        if (l == links_.end() || !l->second.connecting) LinkEnded(path, "the link dropped");
      }
    }
    if (auto r = Get<bool>(changed, "ServicesResolved")) {
      dev.servicesResolved = *r;
      if (*r) ReportCharacteristics(path);
    }
  } else if (iface == kAdapter && path == adapter_) {
    if (auto p = Get<bool>(changed, "Powered")) {
      powered_ = *p;
      if (!*p) {
        AllLinksEnded("the Bluetooth adapter was switched off");
        ready_ = false;
        problem_ = AdapterUnusable();
        Log(LogLevel::Warning, problem_);
      } else {
        problem_.clear();
        ready_ = bus_ != nullptr;
        Log(LogLevel::Info, "the Bluetooth adapter is on");
        // A scan asked for while it was off starts now; whoever waits for the adapter hears of it.
        if (scanning_) StartDiscovery();
        if (poweredOn_) Defer([cb = poweredOn_] { cb(); });
      }
    }
  }
}

void BluezCentral::OnNameOwnerChanged(sdbus::Message& msg) {
  std::string name, oldOwner, newOwner;
  try {
    msg >> name >> oldOwner >> newOwner;
  } catch (const sdbus::Error&) {
    return;
  }
  if (name != kService || !newOwner.empty()) return;
  AllLinksEnded("bluetoothd stopped");
  adapter_.clear();
  powered_ = false;
  scanning_ = false;
  ready_ = false;
  devices_.clear();
  services_.clear();
  chars_.clear();
  subs_.clear();
  problem_ = "bluetoothd stopped; it must run again before devices can be reached";
  Log(LogLevel::Error, problem_);
}

void BluezCentral::RequestEnable() {
  if (!bus_ || adapter_.empty()) {
    Log(LogLevel::Warning, "cannot switch Bluetooth on: " + (problem_.empty() ? std::string("no adapter") : problem_));
    return;
  }
  if (powered_) return;
  Log(LogLevel::Info, "asking to switch the adapter " + adapter_ + " on");
  CallAsync(
      Proxy(adapter_), kProperties, "Set",
      [](sdbus::MethodCall& call) { call << kAdapter << std::string("Powered") << sdbus::Variant(true); },
      [this](sdbus::MethodReply*, const sdbus::Error* error) {
        if (!error) return;
        problem_ = "Bluetooth could not be switched on (" + ErrorText(*error) +
                   "); rfkill or the system policy refused it: try 'rfkill unblock bluetooth' or switch it on in "
                   "the system settings";
        Log(LogLevel::Error, problem_);
      });
}

void BluezCentral::SetScanMode(ScanMode mode) {
  static const char* const kNames[] = {"LowPower", "Balanced", "LowLatency"};
  scanModeNote_ = std::string(kNames[static_cast<int>(mode)]) + " (not available on this platform)";
  Log(LogLevel::Debug, "scan mode " + scanModeNote_);
}

void BluezCentral::SetConnectionPriority(ConnectionPriority priority) {
  static const char* const kNames[] = {"LowPower", "Balanced", "High"};
  priorityNote_ = std::string(kNames[static_cast<int>(priority)]) + " (not available on this platform)";
  Log(LogLevel::Debug, "connection priority " + priorityNote_);
}

void BluezCentral::Scan(const ScanOptions& options, ScanCallbacks callbacks) {
  scan_ = std::move(callbacks);
  scanOptions_ = options;
  scanning_ = true;
  sightedInScan_.clear();
  if (!bus_ || adapter_.empty()) {
    Log(LogLevel::Warning, "cannot scan: " + (problem_.empty() ? std::string("not initialised") : problem_));
    return;
  }
  StartDiscovery();
  // Devices BlueZ already sees (an earlier scan, another program scanning) send no InterfacesAdded now.
  CallAsync(Proxy("/"), kObjectManager, "GetManagedObjects", {},
            [this](sdbus::MethodReply* reply, const sdbus::Error* error) {
              if (error) {
                Log(LogLevel::Debug, "known devices not read at scan start (" + ErrorText(*error) + ")");
                return;
              }
              try {
                OnScanObjects(*reply);
              } catch (const sdbus::Error& e) {
                Log(LogLevel::Warning, "BlueZ sent an object list that cannot be read (" + e.getMessage() + ")");
              }
            });
}

void BluezCentral::StartDiscovery() {
  if (!bus_ || adapter_.empty()) return;
  if (!powered_) {
    Log(LogLevel::Info, "the scan starts once the adapter is on");
    return;
  }
  auto& adapter = Proxy(adapter_);
  CallAsync(
      adapter, kAdapter, "SetDiscoveryFilter",
      [this](sdbus::MethodCall& call) {
        std::map<std::string, sdbus::Variant> filter{{"Transport", sdbus::Variant(std::string("le"))},
                                                     {"DuplicateData", sdbus::Variant(true)}};
        if (!scanOptions_.serviceUuids.empty()) filter["UUIDs"] = sdbus::Variant(scanOptions_.serviceUuids);
        call << filter;
      },
      [this](sdbus::MethodReply*, const sdbus::Error* error) {
        if (error) Log(LogLevel::Warning, "discovery filter refused (" + ErrorText(*error) + ")");
      });
  CallAsync(adapter, kAdapter, "StartDiscovery", {}, [this](sdbus::MethodReply*, const sdbus::Error* error) {
    if (error && error->getName() != "org.bluez.Error.InProgress")
      Log(LogLevel::Warning, "discovery did not start (" + ErrorText(*error) + ")");
  });
}

void BluezCentral::OnScanObjects(sdbus::MethodReply& reply) {
  std::map<sdbus::ObjectPath, Interfaces> objects;
  reply >> objects;
  if (!scanning_) return;
  for (const auto& [path, ifaces] : objects) {
    auto it = ifaces.find(kDevice);
    if (it == ifaces.end()) continue;
    AddInterfaces(path, {{kDevice, it->second}});
    // BlueZ keeps a device it saw long ago but drops its RSSI: only one with an RSSI is in range now. One
    // reported since the scan began (it appeared while this list was on its way) is not reported twice.
    if (it->second.count("RSSI") && !sightedInScan_.count(path)) Sighted(path);
  }
}

void BluezCentral::StopScan() {
  const bool was = scanning_;
  scanning_ = false;
  if (!was || !bus_ || adapter_.empty()) return;
  CallAsync(Proxy(adapter_), kAdapter, "StopDiscovery", {}, [this](sdbus::MethodReply*, const sdbus::Error* error) {
    if (error) Log(LogLevel::Debug, "StopDiscovery: " + ErrorText(*error));
  });
}

void BluezCentral::Sighted(const std::string& devicePath) {
  const DeviceObj& d = devices_.at(devicePath);
  if (d.address.empty()) return;
  sightedInScan_.insert(devicePath);
  // A nameless device still gets a (empty) name text.
  const std::string name = d.name.value_or("");
  if (foundWithServices_ && !d.uuids.empty())
    Defer([cb = foundWithServices_, a = d.address, name, u = d.uuids] { cb(a, name, u); });
  else if (scan_.foundWithAdvert && (!d.manufacturer.empty() || !scan_.found))
    Defer([cb = scan_.foundWithAdvert, a = d.address, name, rssi = d.rssi, m = d.manufacturer] { cb(a, name, rssi, m); });
  else if (scan_.found)
    Defer([cb = scan_.found, a = d.address, name] { cb(a, name); });
}

std::string BluezCentral::DevicePath(const std::string& address) const {
  for (const auto& [path, d] : devices_)
    if (SameAddress(d.address, address)) return path;
  return "";
}

std::string BluezCentral::CharPath(const std::string& address, const std::string& service,
                                   const std::string& characteristic) const {
  const std::string dev = DevicePath(address);
  if (dev.empty()) return "";
  const std::string su = Lower(service), cu = Lower(characteristic);
  for (const auto& [path, c] : chars_) {
    if (c.uuid != cu) continue;
    auto s = services_.find(c.service);
    if (s != services_.end() && s->second.device == dev && s->second.uuid == su) return path;
  }
  return "";
}

void BluezCentral::Connect(const std::string& address, ConnectCallbacks callbacks) {
  const std::string path = DevicePath(address);
  if (path.empty() || !bus_) {
    Log(LogLevel::Warning, "Connect " + address + ": BlueZ does not know this device (not seen while scanning)");
    if (callbacks.disconnected) Defer([cb = callbacks.disconnected, address] { cb(address); });
    return;
  }
  Link& link = links_[path];
  const bool wasDisconnecting = link.disconnecting;
  if (wasDisconnecting) {
    // A disconnect asked for just before: it is answered now, and its late reply leaves this new link alone.
    for (auto& done : link.dones)
      if (done) Defer([done, address] { done(address); });
  }
  link = Link{};
  link.id = nextLinkId_++;
  link.callbacks = std::move(callbacks);
  const DeviceObj& d = devices_.at(path);
  if (d.connected && d.servicesResolved && !wasDisconnecting) {
    ReportCharacteristics(path);
    return;
  }
  Log(LogLevel::Info, "connecting " + address);
  link.connecting = true;
  const uint64_t id = link.id;
  CallAsync(Proxy(path), kDevice, "Connect", {}, [this, path, address, id](sdbus::MethodReply*, const sdbus::Error* error) {
    auto l = links_.find(path);
    if (l == links_.end() || l->second.id != id) return;
    l->second.connecting = false;
    if (error && error->getName() != "org.bluez.Error.AlreadyConnected") {
      Log(LogLevel::Warning, "Connect " + address + " failed (" + ErrorText(*error) + ")");
      LinkEnded(path, "connect failed");
      return;
    }
    auto d = devices_.find(path);
    if (d != devices_.end() && d->second.servicesResolved) ReportCharacteristics(path);
  });
}

void BluezCentral::ReportCharacteristics(const std::string& devicePath) {
  auto l = links_.find(devicePath);
  auto d = devices_.find(devicePath);
  if (l == links_.end() || d == devices_.end() || l->second.reported || l->second.disconnecting) return;
  l->second.reported = true;
  if (!l->second.callbacks.characteristicDiscovered) return;
  size_t n = 0;
  for (const auto& [path, c] : chars_) {
    auto s = services_.find(c.service);
    if (s == services_.end() || s->second.device != devicePath) continue;
    ++n;
    Defer([cb = l->second.callbacks.characteristicDiscovered, a = d->second.address, su = s->second.uuid,
           cu = c.uuid] { cb(a, su, cu); });
  }
  if (n == 0) Log(LogLevel::Warning, d->second.address + " is connected but offers no GATT characteristics");
}

void BluezCentral::LinkEnded(const std::string& devicePath, const std::string& why) {
  std::erase_if(subs_, [&](const auto& kv) {
    auto c = chars_.find(kv.first);
    if (c == chars_.end()) return true;
    auto s = services_.find(c->second.service);
    return s == services_.end() || s->second.device == devicePath;
  });
  auto l = links_.find(devicePath);
  if (l == links_.end()) return;
  Link link = std::move(l->second);
  links_.erase(l);
  auto d = devices_.find(devicePath);
  const std::string address = d != devices_.end() ? d->second.address : devicePath;
  if (!link.dones.empty()) {
    for (auto& done : link.dones)
      if (done) Defer([done, address] { done(address); });
    return;
  }
  Log(LogLevel::Info, address + " disconnected: " + why);
  if (link.callbacks.disconnected) Defer([cb = link.callbacks.disconnected, address] { cb(address); });
}

void BluezCentral::AllLinksEnded(const std::string& why) {
  std::vector<std::string> paths;
  for (const auto& kv : links_) paths.push_back(kv.first);
  for (const auto& p : paths) LinkEnded(p, why);
}

void BluezCentral::Disconnect(const std::string& address, AddressDone done) {
  const std::string path = DevicePath(address);
  if (path.empty() || !bus_) {
    if (done) Defer([done, address] { done(address); });
    return;
  }
  Link& link = links_[path];
  if (link.id == 0) link.id = nextLinkId_++;
  link.disconnecting = true;
  link.connecting = false;
  link.dones.push_back(std::move(done));
  const uint64_t id = link.id;
  CallAsync(Proxy(path), kDevice, "Disconnect", {}, [this, path, address, id](sdbus::MethodReply*, const sdbus::Error* error) {
    if (error) Log(LogLevel::Warning, "Disconnect " + address + ": " + ErrorText(*error));
    auto l = links_.find(path);
    if (l != links_.end() && l->second.id == id) LinkEnded(path, "disconnect requested");
  });
}

void BluezCentral::Subscribe(const std::string& address, const std::string& service,
                             const std::string& characteristic, SubscribeCallbacks callbacks) {
  const std::string path = CharPath(address, service, characteristic);
  if (path.empty() || !bus_) {
    Log(LogLevel::Warning, "Subscribe " + address + " " + characteristic + ": no such characteristic on a connected device");
    return;
  }
  const std::string uuid = chars_.at(path).uuid;
  auto it = subs_.find(path);
  if (it != subs_.end() && it->second.active) {
    it->second.callbacks = std::move(callbacks);
    if (it->second.callbacks.subscribed)
      Defer([cb = it->second.callbacks.subscribed, address, uuid] { cb(address, uuid); });
    return;
  }
  subs_[path] = Sub{std::move(callbacks), address, false};
  CallAsync(Proxy(path), kGattChar, "StartNotify", {},
            [this, path, address, uuid](sdbus::MethodReply*, const sdbus::Error* error) {
              auto s = subs_.find(path);
              if (s == subs_.end()) return;
              if (error) {
                Log(LogLevel::Warning, "Subscribe " + address + " " + uuid + " failed (" + ErrorText(*error) + ")");
                subs_.erase(s);
                return;
              }
              s->second.active = true;
              if (s->second.callbacks.subscribed)
                Defer([cb = s->second.callbacks.subscribed, address, uuid] { cb(address, uuid); });
            });
}

void BluezCentral::Read(const std::string& address, const std::string& service, const std::string& characteristic,
                        ReadDone done) {
  const std::string path = CharPath(address, service, characteristic);
  if (path.empty() || !bus_) {
    Log(LogLevel::Warning, "Read " + address + " " + characteristic + ": the device is gone or not connected");
    return;
  }
  const std::string uuid = chars_.at(path).uuid;
  CallAsync(
      Proxy(path), kGattChar, "ReadValue",
      [](sdbus::MethodCall& call) { call << std::map<std::string, sdbus::Variant>{}; },
      [this, address, uuid, done](sdbus::MethodReply* reply, const sdbus::Error* error) {
        std::vector<uint8_t> value;
        if (!error) {
          try {
            *reply >> value;
          } catch (const sdbus::Error& e) {
            Log(LogLevel::Warning, "Read " + address + " " + uuid + ": unreadable reply (" + e.getMessage() + ")");
            return;
          }
          if (done) Defer([done, uuid, value] { done(uuid, value); });
          return;
        }
        Log(LogLevel::Warning, "Read " + address + " " + uuid + " failed (" + ErrorText(*error) + ")");
      });
}

void BluezCentral::Write(const std::string& address, const std::string& service, const std::string& characteristic,
                         const Bytes& data, bool withResponse, CharacteristicDone done) {
  const std::string path = CharPath(address, service, characteristic);
  if (path.empty() || !bus_) {
    Log(LogLevel::Warning, "Write to " + address + " " + characteristic +
                               ": the device is gone or not connected; nothing was written");
    return;
  }
  const std::string uuid = chars_.at(path).uuid;
  CallAsync(
      Proxy(path), kGattChar, "WriteValue",
      [&data, withResponse](sdbus::MethodCall& call) {
        call << std::vector<uint8_t>(data.begin(), data.end())
             << std::map<std::string, sdbus::Variant>{
                    {"type", sdbus::Variant(std::string(withResponse ? "request" : "command"))}};
      },
      [this, address, uuid, done](sdbus::MethodReply*, const sdbus::Error* error) {
        if (!error) {
          if (done) Defer([done, uuid] { done(uuid); });
          return;
        }
        Log(LogLevel::Warning, "Write to " + address + " " + uuid + " failed" +
                                   (IsGone(*error) ? ": the device is gone" : "") + " (" + ErrorText(*error) + ")");
      });
}

void BluezCentral::Unsubscribe(const std::string& address, const std::string& service,
                               const std::string& characteristic, CharacteristicDone done) {
  const std::string path = CharPath(address, service, characteristic);
  if (path.empty() || !bus_) {
    Log(LogLevel::Warning, "Unsubscribe " + address + " " + characteristic + ": the device is gone or not connected");
    return;
  }
  const std::string uuid = chars_.at(path).uuid;
  subs_.erase(path);
  CallAsync(Proxy(path), kGattChar, "StopNotify", {},
            [this, address, uuid, done](sdbus::MethodReply*, const sdbus::Error* error) {
              if (!error) {
                if (done) Defer([done, uuid] { done(uuid); });
                return;
              }
              Log(LogLevel::Warning, "Unsubscribe " + address + " " + uuid + " failed (" + ErrorText(*error) + ")");
            });
}

void BluezCentral::Poll() {
  if (bus_) {
    try {
      for (int i = 0; i < kPollBudget && bus_->processPendingRequest(); ++i) {
      }
    } catch (const sdbus::Error& e) {
      DropBus("the system bus connection was lost (" + e.getMessage() + ")");
    }
  }
  // Callbacks may call back in; what they cause is delivered in this same Poll, up to a bound.
  size_t delivered = 0;
  while (!due_.empty() && delivered < 100000) {
    auto batch = std::move(due_);
    due_.clear();
    for (auto& fn : batch) fn();
    delivered += batch.size();
  }
}

}  // namespace platform::ble
