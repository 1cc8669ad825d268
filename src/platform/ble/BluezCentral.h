#pragma once
// The Bluetooth LE central on BlueZ's D-Bus API (org.bluez on the system bus) through sdbus-c++. It never blocks:
// every call is asynchronous, and the bus is read only inside Poll, which then delivers the due callbacks, so all
// of them run on the caller's (main) thread. Scan mode and connection priority have no BlueZ D-Bus meaning and
// are only recorded.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ble/Central.h"

namespace sdbus {
class IConnection;
class IProxy;
class Message;
class Variant;
class Error;
class MethodReply;
}  // namespace sdbus

namespace platform::ble {

class BluezCentral : public Central {
 public:
  enum class LogLevel { Debug, Info, Warning, Error };
  using LogFn = std::function<void(LogLevel, const std::string&)>;

  // adapterName: "" takes the first adapter BlueZ lists, else e.g. "hci1".
  explicit BluezCentral(LogFn log = {}, std::string adapterName = "");
  ~BluezCentral() override;
  BluezCentral(const BluezCentral&) = delete;
  BluezCentral& operator=(const BluezCentral&) = delete;

  void Initialize(InitCallbacks callbacks) override;
  void RequestEnable() override;
  void SetScanMode(ScanMode mode) override;
  void SetConnectionPriority(ConnectionPriority priority) override;
  void Scan(const ScanOptions& options, ScanCallbacks callbacks) override;
  void StopScan() override;
  void SetFoundWithServices(FoundWithServices found) override { foundWithServices_ = std::move(found); }
  void SetPoweredOn(std::function<void()> poweredOn) override { poweredOn_ = std::move(poweredOn); }
  void Connect(const std::string& address, ConnectCallbacks callbacks) override;
  void Disconnect(const std::string& address, AddressDone done) override;
  void Subscribe(const std::string& address, const std::string& service, const std::string& characteristic,
                 SubscribeCallbacks callbacks) override;
  void Read(const std::string& address, const std::string& service, const std::string& characteristic,
            ReadDone done) override;
  void Write(const std::string& address, const std::string& service, const std::string& characteristic,
             const Bytes& data, bool withResponse, CharacteristicDone done) override;
  void Unsubscribe(const std::string& address, const std::string& service, const std::string& characteristic,
                   CharacteristicDone done) override;
  void Poll() override;

  // The system bus's file descriptor while connected (-1 otherwise), for callers that wait on it.
  int BusFd() const;
  // The last problem in words ("" while all is well): no adapter, adapter off, bluetoothd not running, ...
  const std::string& Problem() const { return problem_; }
  bool Ready() const { return ready_; }
  // What the two unmapped settings were asked for, e.g. "LowLatency (not available on this platform)".
  const std::string& ScanModeNote() const { return scanModeNote_; }
  const std::string& PriorityNote() const { return priorityNote_; }

 private:
  FoundWithServices foundWithServices_;
  std::function<void()> poweredOn_;
  struct DeviceObj {
    std::string address;
    std::optional<std::string> name;
    int16_t rssi = 0;
    Bytes manufacturer;
    std::vector<std::string> uuids;  // advertised services, lower case
    bool connected = false;
    bool servicesResolved = false;
  };
  struct ServiceObj {
    std::string device;  // object path
    std::string uuid;
  };
  struct CharObj {
    std::string service;  // object path
    std::string uuid;
  };
  struct Link {
    ConnectCallbacks callbacks;
    uint64_t id = 0;                 // tells a later Connect's link from this one
    bool reported = false;           // characteristics reported for this Connect
    bool connecting = false;         // its Connect call has not been answered yet
    bool disconnecting = false;      // a requested disconnect waits for its one report
    std::vector<AddressDone> dones;  // requested disconnects
  };
  struct Sub {
    SubscribeCallbacks callbacks;
    std::string address;
    bool active = false;
  };

  void Log(LogLevel level, const std::string& text) const;
  void Defer(std::function<void()> fn) { due_.push_back(std::move(fn)); }
  bool EnsureBus(std::string& why);
  void DropBus(const std::string& why);
  sdbus::IProxy& Proxy(const std::string& path);
  void OnManagedObjects(sdbus::MethodReply& reply);
  void AddInterfaces(const std::string& path,
                     const std::map<std::string, std::map<std::string, sdbus::Variant>>& interfaces);
  void OnInterfacesAdded(sdbus::Message& msg);
  void OnInterfacesRemoved(sdbus::Message& msg);
  void OnPropertiesChanged(sdbus::Message& msg);
  void OnNameOwnerChanged(sdbus::Message& msg);
  void FinishInit(const std::string& error);
  void Sighted(const std::string& devicePath);
  // Asks the adapter to discover (filter, then StartDiscovery) for the scan under way.
  void StartDiscovery();
  // The devices BlueZ knows as a scan starts: those it sees now (they carry an RSSI) are reported at once.
  void OnScanObjects(sdbus::MethodReply& reply);
  void ReportCharacteristics(const std::string& devicePath);
  // The link of that device ended: one report (the requested disconnect's, or the link-lost one).
  void LinkEnded(const std::string& devicePath, const std::string& why);
  void AllLinksEnded(const std::string& why);
  std::string DevicePath(const std::string& address) const;
  std::string CharPath(const std::string& address, const std::string& service, const std::string& characteristic) const;
  std::string AdapterUnusable() const;

  LogFn log_;
  std::string adapterName_;
  std::string problem_;
  std::string scanModeNote_, priorityNote_;

  std::unique_ptr<sdbus::IConnection> bus_;
  std::vector<std::shared_ptr<void>> matches_;  // the signal matches; released before the bus
  std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
  std::vector<InitCallbacks> inits_;  // every Initialize still waiting for its one answer
  bool ready_ = false;

  std::string adapter_;  // object path, "" when none
  bool powered_ = false;
  bool scanning_ = false;
  ScanOptions scanOptions_;
  std::set<std::string> sightedInScan_;  // devices reported since the scan started
  ScanCallbacks scan_;
  std::map<std::string, DeviceObj> devices_;  // by object path
  std::map<std::string, ServiceObj> services_;
  std::map<std::string, CharObj> chars_;
  std::map<std::string, Link> links_;  // by device object path
  uint64_t nextLinkId_ = 1;
  std::map<std::string, Sub> subs_;    // by characteristic object path
  std::vector<std::function<void()>> due_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace platform::ble
