// Links and GATT: connecting, the characteristics found, disconnects, subscriptions, reads and writes.
#include "platform/ble/BluezCentral.h"

#include "platform/ble/BluezShared.h"

namespace platform::ble {

using namespace bluez;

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

}  // namespace platform::ble
