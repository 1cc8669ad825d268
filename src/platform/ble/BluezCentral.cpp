// The bus, the initialisation and the object manager's signals that keep the adapter and device records.
#include "platform/ble/BluezCentral.h"

#include "platform/ble/BluezShared.h"

namespace platform::ble {

using namespace bluez;

BluezCentral::BluezCentral(LogFn log, std::string adapterName)
    : log_(std::move(log)), adapterName_(std::move(adapterName)) {}

// Proxies and match slots use the connection, so they are released before it.
BluezCentral::~BluezCentral() {
  proxies_.clear();
  matches_.clear();
  bus_.reset();
}

void BluezCentral::Log(LogLevel level, const std::string& text) const {
  if (log_) log_(level, "BlueZ: " + text);
}

// The descriptor of the bus connection, or -1 while there is none.
int BluezCentral::BusFd() const { return bus_ ? bus_->getEventLoopPollData().fd : -1; }

// Opens the bus once and installs the signal handlers; later calls return true at once. If any
// step throws, everything made so far is dropped, so a later Initialize starts afresh, and why
// receives the text for the user.
bool BluezCentral::EnsureBus(std::string& why) {
  if (bus_) return true;
  try {
    bus_ = sdbus::createSystemBusConnection();
    auto add = [this](const std::string& rule, void (BluezCentral::*handler)(sdbus::Message&)) {
      sdbus::Slot slot = bus_->addMatch(rule, [this, handler](sdbus::Message& msg) { (this->*handler)(msg); });
      // The shared_ptr takes over the slot's own deleter, so clearing matches_ removes the match
      // rules from the bus.
      matches_.push_back(std::shared_ptr<void>(std::move(slot)));
    };
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager',member='InterfacesAdded'",
        &BluezCentral::OnInterfacesAdded);
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager',member='InterfacesRemoved'",
        &BluezCentral::OnInterfacesRemoved);
    add("type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
        &BluezCentral::OnPropertiesChanged);
    // This signal comes from the bus daemon itself, not from BlueZ, so it still arrives when
    // bluetoothd has gone. The arg0 condition leaves out owner changes of other names.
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

// Resets the state after the connection is lost. Poll calls it once message processing has thrown,
// so no handler is still running on the bus being destroyed.
void BluezCentral::DropBus(const std::string& why) {
  Log(LogLevel::Error, why);
  // Comes before the tables are cleared, because LinkEnded takes the address for the caller's
  // callbacks from devices_.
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
  // An Initialize still waiting would never get its reply on the lost bus, so it is answered with
  // the failure here.
  FinishInit(why);
}

// One proxy is kept for each path and reused, because a pending call's reply handler lives only as
// long as its proxy. It shares bus_, so Poll also serves its replies; bus_ must exist when this is
// called.
sdbus::IProxy& BluezCentral::Proxy(const std::string& path) {
  auto& p = proxies_[path];
  if (!p) p = sdbus::createProxy(*bus_, kService, path);
  return *p;
}

// Callers that arrive while a request is under way join inits_ and share its answer: with two
// waiting, one object list is fetched and both are answered. FinishInit empties the list, so the
// next call after that asks BlueZ again.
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
  // BlueZ offers its object manager at the root path; one reply lists the adapters, devices,
  // services and characteristics it knows.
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

// Replaces the whole picture of BlueZ's objects with the reply. links_ and subs_ are left alone,
// so a repeated Initialize does not end links in use. A missing or switched-off adapter counts as
// a failed initialisation, although the tables are filled.
void BluezCentral::OnManagedObjects(sdbus::MethodReply& reply) {
  std::map<sdbus::ObjectPath, Interfaces> objects;
  reply >> objects;
  adapter_.clear();
  devices_.clear();
  services_.clear();
  chars_.clear();
  // The order of the objects does not matter: a characteristic stores only the path of its
  // service, and a service that of its device, and these are looked up when needed.
  for (const auto& [path, ifaces] : objects) AddInterfaces(path, ifaces);
  const std::string why = AdapterUnusable();
  problem_ = why;
  if (!why.empty()) Log(LogLevel::Error, why);
  FinishInit(why);
}

// Answers everyone waiting in inits_; an empty error means success. The list is taken out first,
// so an Initialize made from one of the callbacks counts as a new request.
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

// Returns the reason the adapter cannot be used, or an empty text when it can. The name shown is
// the last part of the path: /org/bluez/hci0 becomes hci0.
std::string BluezCentral::AdapterUnusable() const {
  if (adapter_.empty())
    return adapterName_.empty() ? "no Bluetooth adapter found" : "no Bluetooth adapter " + adapterName_ + " found";
  if (!powered_) return "the Bluetooth adapter " + adapter_.substr(adapter_.rfind('/') + 1) + " is off";
  return "";
}

// Merges one object's interfaces into the tables, for both the full list and InterfacesAdded.
// Interfaces not named here are ignored.
void BluezCentral::AddInterfaces(const std::string& path, const Interfaces& interfaces) {
  for (const auto& [iface, props] : interfaces) {
    if (iface == kAdapter) {
      const std::string name = path.substr(path.rfind('/') + 1);
      // The first adapter that fits is kept, and later ones are passed over until adapter_ is
      // cleared. With no name configured any adapter fits; with hci1 configured, hci0 is skipped.
      if (!adapter_.empty() || (!adapterName_.empty() && name != adapterName_)) continue;
      adapter_ = path;
      powered_ = Get<bool>(props, "Powered").value_or(false);
    } else if (iface == kDevice) {
      DeviceObj& d = devices_[path];
      // Address, name and RSSI keep their earlier values when absent, while the advertised data
      // and the two connection flags are replaced, with absent meaning empty or false.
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

// A message that cannot be read is dropped whole, before any table changes.
void BluezCentral::OnInterfacesAdded(sdbus::Message& msg) {
  sdbus::ObjectPath path;
  Interfaces ifaces;
  try {
    msg >> path >> ifaces;
  } catch (const sdbus::Error&) {
    return;
  }
  // Remembered before the merge, since AddInterfaces may set adapter_; comparing before and after
  // shows whether this signal brought the adapter.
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

// The signal lists the interfaces that vanished from one path, and each is handled on its own.
void BluezCentral::OnInterfacesRemoved(sdbus::Message& msg) {
  sdbus::ObjectPath path;
  std::vector<std::string> ifaces;
  try {
    msg >> path >> ifaces;
  } catch (const sdbus::Error&) {
    return;
  }
  for (const auto& iface : ifaces) {
    // Only the chosen adapter counts; losing another one changes nothing here.
    if (iface == kAdapter && path == adapter_) {
      AllLinksEnded("the Bluetooth adapter was removed");
      adapter_.clear();
      powered_ = false;
      scanning_ = false;
      ready_ = false;
      problem_ = "the Bluetooth adapter was removed";
      Log(LogLevel::Error, problem_);
    } else if (iface == kDevice) {
      // The link ends first, while devices_ still holds the address to report; after the erase,
      // LinkEnded would only have the object path.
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

// An empty new owner means that bluetoothd left the bus. Its arrival is ignored here, so the
// tables stay empty until objects are announced or Initialize fetches them. The bus connection
// itself is kept.
void BluezCentral::OnNameOwnerChanged(sdbus::Message& msg) {
  std::string name, oldOwner, newOwner;
  try {
    msg >> name >> oldOwner >> newOwner;
  } catch (const sdbus::Error&) {
    return;
  }
  if (name != kService || !newOwner.empty()) return;
  // Done while devices_ still has the addresses for the callbacks.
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

// Only asks; powered_ changes when BlueZ announces the new value through PropertiesChanged. A
// refusal is kept in problem_, where later warnings pick it up.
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

// Nothing is sent to BlueZ: the choice is only noted and logged. The mode's number indexes the
// table, so it has to be 0, 1 or 2.
void BluezCentral::SetScanMode(ScanMode mode) {
  static const char* const kNames[] = {"LowPower", "Balanced", "LowLatency"};
  scanModeNote_ = std::string(kNames[static_cast<int>(mode)]) + " (not available on this platform)";
  Log(LogLevel::Debug, "scan mode " + scanModeNote_);
}

// Handled like the scan mode: noted and logged, with the number of the priority as index from 0 to
// 2.
void BluezCentral::SetConnectionPriority(ConnectionPriority priority) {
  static const char* const kNames[] = {"LowPower", "Balanced", "High"};
  priorityNote_ = std::string(kNames[static_cast<int>(priority)]) + " (not available on this platform)";
  Log(LogLevel::Debug, "connection priority " + priorityNote_);
}

// Addresses are compared without regard to case; an empty result means that the device is unknown.
std::string BluezCentral::DevicePath(const std::string& address) const {
  for (const auto& [path, d] : devices_)
    if (SameAddress(d.address, address)) return path;
  return "";
}

// Finds the characteristic by UUID and then checks that its service has the right UUID and belongs
// to the device, because different devices often offer the same UUIDs. An empty result means no
// match. The UUIDs are compared in full after lowering their case, so a short form does not match
// a long one.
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

// Reads pending bus messages, then runs the queued callbacks. Callbacks run even without a bus,
// because failures such as an unreachable bus are reported through them too.
void BluezCentral::Poll() {
  if (bus_) {
    try {
      for (int i = 0; i < kPollBudget && bus_->processPendingRequest(); ++i) {
      }
    } catch (const sdbus::Error& e) {
      // The failures queued by DropBus are delivered by the loop below, in this same call.
      DropBus("the system bus connection was lost (" + e.getMessage() + ")");
    }
  }
  // Callbacks may call back in; what they cause is delivered in this same Poll, up to a bound.
  size_t delivered = 0;
  while (!due_.empty() && delivered < 100000) {
    // The batch is taken out so that callbacks can add to due_ while it runs. If 3 callbacks queue
    // 2 more, the next round runs those and delivered reaches 5. The bound is checked between
    // batches, so a batch once begun is finished; what is left over waits for the next Poll.
    auto batch = std::move(due_);
    due_.clear();
    for (auto& fn : batch) fn();
    delivered += batch.size();
  }
}

}  // namespace platform::ble
