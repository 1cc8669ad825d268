#pragma once
// The Bluetooth LE central plug-in as the app's command interface drives it. Every backend (BlueZ, the scripted
// fake) keeps this contract:
// - after Initialize exactly one of its two callbacks; several Initialize calls in flight each get one;
// - while scanning a found callback per advertising peripheral with its address and a name text (possibly empty,
//   possibly repeated), one of the two found forms per sighting;
// - after Connect one characteristic callback per discovered characteristic (128-bit lower-case UUID texts) and
//   a disconnected callback when the link drops; a Connect to a device already connected reports its
//   characteristics again once its services are resolved; a Connect that fails reports disconnected, so the
//   caller can retry;
// - after Subscribe a subscribed callback, then one data callback per notification in arrival order (equal
//   values included); a Subscribe on an active subscription reports subscribed again and does not double data;
// - a requested Disconnect gives one report (its done callback), not also the disconnected one;
// - a failed subscribe, read, write or unsubscribe gets no callback and a log line;
// - an adapter or bluetoothd that goes away reports each connected device disconnected;
// - one stable address text per device;
// - callbacks run only inside Poll, on the caller's thread, never from within the call that registered them, and
//   a callback may call any operation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ble {

using Bytes = std::vector<uint8_t>;

enum class ScanMode { LowPower, Balanced, LowLatency };
enum class ConnectionPriority { LowPower, Balanced, High };

struct InitCallbacks {
  std::function<void()> succeeded;
  std::function<void(const std::string& error)> failed;
};

struct ScanOptions {
  std::vector<std::string> serviceUuids;  // empty: report every advertising device
  bool clearSeenPeripherals = true;
  bool rssiOnly = false;
  int recordType = 255;
};

struct ScanCallbacks {
  std::function<void(const std::string& address, const std::string& name)> found;
  std::function<void(const std::string& address, const std::string& name, int rssi, const Bytes& advert)>
      foundWithAdvert;
};

// A sighting with the service UUIDs the device advertises (128-bit lower-case texts).
using FoundWithServices =
    std::function<void(const std::string& address, const std::string& name, const std::vector<std::string>& services)>;

struct ConnectCallbacks {
  std::function<void(const std::string& address, const std::string& service, const std::string& characteristic)>
      characteristicDiscovered;
  std::function<void(const std::string& address)> disconnected;
};

struct SubscribeCallbacks {
  std::function<void(const std::string& address, const std::string& characteristic)> subscribed;
  std::function<void(const std::string& address, const std::string& characteristic, const Bytes& data)> data;
};

// Read, write and unsubscribe completions carry no address; the caller pairs them with its request.
using CharacteristicDone = std::function<void(const std::string& characteristic)>;
using ReadDone = std::function<void(const std::string& characteristic, const Bytes& data)>;
using AddressDone = std::function<void(const std::string& address)>;

class Central {
 public:
  virtual ~Central() = default;
  virtual void Initialize(InitCallbacks callbacks) = 0;
  // Asks the system to switch the adapter on (after a failed initialisation).
  virtual void RequestEnable() = 0;
  // Backends without such settings ignore them.
  virtual void SetScanMode(ScanMode mode) = 0;
  virtual void SetConnectionPriority(ConnectionPriority priority) = 0;
  virtual void Scan(const ScanOptions& options, ScanCallbacks callbacks) = 0;
  virtual void StopScan() = 0;
  // While set, a sighting of a device that advertises service UUIDs comes here instead of to the scan's found
  // callbacks (backends that cannot tell the services ignore it). Empty to stop.
  virtual void SetFoundWithServices(FoundWithServices found) { (void)found; }
  // Called (from Poll) each time the adapter reports it is powered after being off, so an initialisation that
  // failed on a switched-off adapter can be tried again. Backends without an adapter state ignore it.
  virtual void SetPoweredOn(std::function<void()> poweredOn) { (void)poweredOn; }
  virtual void Connect(const std::string& address, ConnectCallbacks callbacks) = 0;
  virtual void Disconnect(const std::string& address, AddressDone done) = 0;
  virtual void Subscribe(const std::string& address, const std::string& service, const std::string& characteristic,
                         SubscribeCallbacks callbacks) = 0;
  virtual void Read(const std::string& address, const std::string& service, const std::string& characteristic,
                    ReadDone done) = 0;
  virtual void Write(const std::string& address, const std::string& service, const std::string& characteristic,
                     const Bytes& data, bool withResponse, CharacteristicDone done) = 0;
  virtual void Unsubscribe(const std::string& address, const std::string& service, const std::string& characteristic,
                           CharacteristicDone done) = 0;
  // Delivers every callback that is due; the app calls it once per frame from a scene frame hook.
  virtual void Poll() = 0;
};

}  // namespace platform::ble
