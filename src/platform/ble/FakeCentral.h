#pragma once
// A scripted in-process central for tests: records every operation and delivers only the callbacks a test
// scripts, on the next Poll, and only to callbacks a real central would still hold (a notification needs a
// completed subscription, a found report a running scan).
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ble/Central.h"

namespace platform::ble {

class FakeCentral : public Central {
 public:
  struct Call {
    std::string op;  // "Initialize", "RequestEnable", "Scan", "StopScan", "Connect", "Disconnect", "Subscribe",
                     // "Read", "Write", "Unsubscribe"
    std::string address, service, characteristic;
    Bytes data;
    bool withResponse = false;
  };

  void Initialize(InitCallbacks callbacks) override;
  void RequestEnable() override;
  void SetScanMode(ScanMode mode) override { scanModes.push_back(mode); }
  void SetConnectionPriority(ConnectionPriority priority) override { priorities.push_back(priority); }
  void Scan(const ScanOptions& options, ScanCallbacks callbacks) override;
  void StopScan() override;
  void SetFoundWithServices(FoundWithServices found) override { foundWithServices_ = std::move(found); }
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
  // Delivers what was scripted before this call; what a callback scripts waits for the next Poll.
  void Poll() override;

  // Scripting. Each queues one callback for the next Poll and returns false (queuing nothing) when no callback
  // of that kind is registered.
  bool SucceedInitialize();
  bool FailInitialize(const std::string& error);
  bool Advertise(const std::string& address, const std::string& name);
  bool AdvertiseServices(const std::string& address, const std::string& name, const std::vector<std::string>& uuids);
  bool AdvertiseWithData(const std::string& address, const std::string& name, int rssi, const Bytes& advert);
  bool Discover(const std::string& address, const std::string& service, const std::string& characteristic) {
    return Discover(address, service, characteristic, true);
  }
  bool DropLink(const std::string& address);
  // The adapter (or bluetoothd) goes away: every connected device's link drops. Returns how many are reported.
  size_t LoseAdapter();
  bool CompleteDisconnect(const std::string& address);
  bool CompleteSubscribe(const std::string& address, const std::string& characteristic);
  bool Notify(const std::string& address, const std::string& characteristic, const Bytes& data);
  // Completions of the oldest read, write or unsubscribe still waiting.
  bool CompleteRead(const std::string& characteristic, const Bytes& data);
  bool CompleteWrite(const std::string& characteristic);
  bool CompleteUnsubscribe(const std::string& characteristic);

  bool IsScanning() const { return scanning_; }
  bool IsConnected(const std::string& address) const { return connections_.count(address) != 0; }
  bool IsSubscribed(const std::string& address, const std::string& characteristic) const;
  size_t PendingCallbacks() const { return queue_.size(); }
  // The operation names of `calls`, in order.
  std::vector<std::string> Ops() const;
  void ClearCalls() { calls.clear(); }

  std::vector<Call> calls;
  std::vector<ScanMode> scanModes;
  std::vector<ConnectionPriority> priorities;
  ScanOptions lastScanOptions;

 private:
  using Key = std::pair<std::string, std::string>;  // address, characteristic
  struct Subscription {
    SubscribeCallbacks callbacks;
    bool active = false;
  };
  void Drop(const std::string& address);
  bool Discover(const std::string& address, const std::string& service, const std::string& characteristic,
                bool remember);

  std::deque<std::function<void()>> queue_;
  std::vector<InitCallbacks> inits_;
  bool scanning_ = false;
  FoundWithServices foundWithServices_;
  ScanCallbacks scan_;
  std::map<std::string, ConnectCallbacks> connections_;
  std::map<std::string, std::deque<AddressDone>> disconnects_;
  std::map<Key, Subscription> subscriptions_;
  std::map<std::string, std::vector<Key>> discovered_;  // per address: service, characteristic
  std::deque<ReadDone> reads_;
  std::deque<CharacteristicDone> writes_;
  std::deque<CharacteristicDone> unsubscribes_;
};

}  // namespace platform::ble
