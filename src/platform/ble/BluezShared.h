#pragma once
// What the parts of the BlueZ central share: the BlueZ interface names, reading D-Bus property maps, and the one
// way an asynchronous call is sent. Private to the central's own files.
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ble/Central.h"

namespace platform::ble::bluez {

inline const std::string kService = "org.bluez";
inline const std::string kAdapter = "org.bluez.Adapter1";
inline const std::string kDevice = "org.bluez.Device1";
inline const std::string kGattService = "org.bluez.GattService1";
inline const std::string kGattChar = "org.bluez.GattCharacteristic1";
inline const std::string kObjectManager = "org.freedesktop.DBus.ObjectManager";
inline const std::string kProperties = "org.freedesktop.DBus.Properties";
// Messages read per Poll at most, so a flood cannot hold a frame; the rest waits for the next frame.
inline constexpr int kPollBudget = 4096;

using Props = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Props>;
using ReplyFn = std::function<void(sdbus::MethodReply*, const sdbus::Error*)>;

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

inline bool SameAddress(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

template <typename T>
std::optional<T> Get(const Props& props, const std::string& key) {
  auto it = props.find(key);
  if (it == props.end() || !it->second.containsValueOfType<T>()) return std::nullopt;
  return it->second.get<T>();
}

inline Bytes ManufacturerBytes(const Props& props) {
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

inline std::vector<std::string> Uuids(const Props& props) {
  auto it = props.find("UUIDs");
  if (it == props.end() || !it->second.containsValueOfType<std::vector<std::string>>()) return {};
  std::vector<std::string> out = it->second.get<std::vector<std::string>>();
  for (std::string& u : out)
    for (char& c : u) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

inline std::string ErrorText(const sdbus::Error& e) { return e.getName() + ": " + e.getMessage(); }

inline bool IsGone(const sdbus::Error& e) {
  const std::string& n = e.getName();
  return n == "org.freedesktop.DBus.Error.UnknownObject" || n == "org.freedesktop.DBus.Error.UnknownMethod" ||
         n == "org.bluez.Error.NotConnected" || n == "org.freedesktop.DBus.Error.ServiceUnknown" ||
         e.getMessage().find("Not connected") != std::string::npos;
}

// Sends one asynchronous call; a call that cannot even be sent is answered with its error at once.
inline void CallAsync(sdbus::IProxy& proxy, const std::string& iface, const std::string& method,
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


}  // namespace platform::ble::bluez
