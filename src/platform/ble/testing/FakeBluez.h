#pragma once
// A small stand-in for bluetoothd on a (private) system bus: org.bluez with an object manager, one adapter
// (hci0), devices that appear, advertise, get a name late and go away, and per device the GATT objects of the
// training device (0xFFF0/0xFFF1, notify and write with response) next to a Generic Access service. It runs on
// the thread that calls Process(); nothing happens between calls.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IObject;
}  // namespace sdbus

namespace platform::ble::testing {

class FakeBluez {
 public:
  using Bytes = std::vector<uint8_t>;
  struct Options {
    bool adapter = true;
    bool powered = true;
    bool refusePower = false;  // setting Powered fails as rfkill would make it
  };
  struct Write {
    std::string address;
    Bytes value;
    std::string type;  // "request" or "command"
  };

  // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS) and takes the name org.bluez; Error() says why not.
  explicit FakeBluez(Options options);
  FakeBluez() : FakeBluez(Options{}) {}
  ~FakeBluez();
  FakeBluez(const FakeBluez&) = delete;
  FakeBluez& operator=(const FakeBluez&) = delete;

  const std::string& Error() const { return error_; }
  // Handles every request waiting; false once the bus is gone.
  bool Process();
  int Fd() const;

  // A device is seen (InterfacesAdded); a name of nullopt leaves the Name property out, as BlueZ does.
  void AddDevice(const std::string& address, std::optional<std::string> name, Bytes manufacturer = {});
  // A standard fitness sensor: it advertises `service` (its UUIDs property) and carries that service with the
  // notifying `characteristic` instead of 0xFFF0/0xFFF1 (128-bit lower-case texts).
  void AddSensor(const std::string& address, const std::string& name, const std::string& service,
                 const std::string& characteristic);
  // A device BlueZ remembers from earlier but does not see now: it has no RSSI until it advertises again.
  void AddCachedDevice(const std::string& address, const std::string& name);
  // Another advertisement of a known device (its RSSI changes).
  void Advertise(const std::string& address);
  void SetName(const std::string& address, const std::string& name);
  void RemoveDevice(const std::string& address);
  // The device drops the link by itself.
  void DropLink(const std::string& address);
  void SetPowered(bool on);
  void RemoveAdapter();
  // One notification of 0xFFF1, or of a sensor's measurement (only while notifying, as the real stack).
  bool Notify(const std::string& address, const Bytes& value);

  std::string DevicePath(const std::string& address) const;
  bool Connected(const std::string& address) const;
  bool Notifying(const std::string& address) const;
  bool Discovering() const { return discovering_; }
  bool Powered() const { return powered_; }

  // Scripting.
  bool failConnect = false;
  // Connect links the device but its services are never resolved (a stuck service discovery).
  bool stallDiscovery = false;
  Bytes readValue{1, 2, 3, 4, 5};
  // Called for every write to 0xFFF1, after it is recorded; may Notify.
  std::function<void(const Write&)> onWrite;

  // Observations.
  std::vector<std::string> calls;  // e.g. "StartDiscovery", "Connect 11:22:33:44:55:66"
  std::string filterTransport;
  bool filterDuplicateData = false;
  std::vector<Write> writes;

 private:
  struct Device {
    std::string address;
    std::optional<std::string> name;
    Bytes manufacturer;
    std::vector<std::string> uuids;  // advertised services
    std::string service = "0000fff0-0000-1000-8000-00805f9b34fb";
    std::string characteristic = "0000fff1-0000-1000-8000-00805f9b34fb";
    int16_t rssi = -60;
    bool inRange = true;  // BlueZ shows an RSSI only for a device it sees
    bool connected = false;
    bool resolved = false;
    bool notifying = false;
    Bytes value;
    std::unique_ptr<sdbus::IObject> object;
    std::vector<std::unique_ptr<sdbus::IObject>> gatt;  // services, then characteristics
  };
  void BuildAdapter();
  void BuildDevice(Device& d);
  void BuildGatt(Device& d);
  void RemoveGatt(Device& d);
  Device* Find(const std::string& address);
  const Device* Find(const std::string& address) const;
  void SetLink(Device& d, bool connected);

  Options options_;
  std::string error_;
  bool powered_;
  bool discovering_ = false;
  std::unique_ptr<sdbus::IConnection> bus_;
  std::unique_ptr<sdbus::IObject> adapter_;
  std::map<std::string, Device> devices_;
};

}  // namespace platform::ble::testing
