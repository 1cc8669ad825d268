// Scanning: discovery on the adapter, the devices BlueZ already sees, and what is reported of each sighting.
#include "platform/ble/BluezCentral.h"

#include "platform/ble/BluezShared.h"

namespace platform::ble {

using namespace bluez;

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

}  // namespace platform::ble
