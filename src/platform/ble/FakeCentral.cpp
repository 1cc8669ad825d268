/*
 * Plays a Bluetooth central purely in memory, under the control of a script. The interface calls
 * record themselves in calls and park their callbacks; the script then answers them through
 * methods such as CompleteRead or DropLink, which turn a parked callback into an entry in queue_.
 * Nothing reaches the app until Poll runs that queue, in the order it was filled. The bool results
 * tell the script whether something was queued, not whether state changed.
 */
#include "platform/ble/FakeCentral.h"

namespace platform::ble {

// Several calls may wait at once; SucceedInitialize and FailInitialize each answer the oldest one.
void FakeCentral::Initialize(InitCallbacks callbacks) {
  calls.push_back({"Initialize", "", "", "", {}, false});
  inits_.push_back(std::move(callbacks));
}

void FakeCentral::RequestEnable() { calls.push_back({"RequestEnable", "", "", "", {}, false}); }

void FakeCentral::Scan(const ScanOptions& options, ScanCallbacks callbacks) {
  calls.push_back({"Scan", "", "", "", {}, false});
  lastScanOptions = options;
  scanning_ = true;
  scan_ = std::move(callbacks);
}

// Keeps scan_, since the cleared flag alone makes the Advertise methods refuse. Sightings queued
// earlier hold their own callback copy and still arrive at the next Poll.
void FakeCentral::StopScan() {
  calls.push_back({"StopScan", "", "", "", {}, false});
  scanning_ = false;
}

void FakeCentral::Connect(const std::string& address, ConnectCallbacks callbacks) {
  calls.push_back({"Connect", address, "", "", {}, false});
  // Must be read before the assignment below, which inserts the address and would make every
  // Connect look like a repeated one.
  const bool already = connections_.count(address) != 0;
  connections_[address] = std::move(callbacks);
  // Already connected: what was discovered is reported again, as a real central does.
  if (already)
    for (const auto& [service, characteristic] : discovered_[address]) Discover(address, service, characteristic, false);
}

// The link stays up until CompleteDisconnect, so notifications and a link loss can still be played
// in between.
void FakeCentral::Disconnect(const std::string& address, AddressDone done) {
  calls.push_back({"Disconnect", address, "", "", {}, false});
  disconnects_[address].push_back(std::move(done));
}

void FakeCentral::Subscribe(const std::string& address, const std::string& service, const std::string& characteristic,
                            SubscribeCallbacks callbacks) {
  calls.push_back({"Subscribe", address, service, characteristic, {}, false});
  auto it = subscriptions_.find({address, characteristic});
  // A repeated Subscribe swaps the callbacks and is answered without the script's help. There is
  // still one entry per address and characteristic, so data is not doubled.
  if (it != subscriptions_.end() && it->second.active) {
    it->second.callbacks = std::move(callbacks);
    CompleteSubscribe(address, characteristic);
    return;
  }
  // New or still unanswered: inactive until CompleteSubscribe. A second Subscribe before that
  // replaces the first one's callbacks.
  subscriptions_[{address, characteristic}] = Subscription{std::move(callbacks), false};
}

void FakeCentral::Read(const std::string& address, const std::string& service, const std::string& characteristic,
                       ReadDone done) {
  calls.push_back({"Read", address, service, characteristic, {}, false});
  reads_.push_back(std::move(done));
}

void FakeCentral::Write(const std::string& address, const std::string& service, const std::string& characteristic,
                        const Bytes& data, bool withResponse, CharacteristicDone done) {
  calls.push_back({"Write", address, service, characteristic, data, withResponse});
  writes_.push_back(std::move(done));
}

void FakeCentral::Unsubscribe(const std::string& address, const std::string& service,
                              const std::string& characteristic, CharacteristicDone done) {
  calls.push_back({"Unsubscribe", address, service, characteristic, {}, false});
  // Takes effect at once, so Notify returns false even before CompleteUnsubscribe, while data
  // already queued is still delivered.
  subscriptions_.erase({address, characteristic});
  unsubscribes_.push_back(std::move(done));
}

void FakeCentral::Poll() {
  // The queue is emptied before any callback runs, because callbacks may call operations that
  // queue more. Those entries wait for the next Poll: a Connect repeated inside a callback gets
  // its characteristics one Poll later.
  auto due = std::move(queue_);
  queue_.clear();
  for (auto& fn : due) fn();
}

bool FakeCentral::SucceedInitialize() {
  if (inits_.empty()) return false;
  auto cb = std::move(inits_.front());
  inits_.erase(inits_.begin());
  queue_.push_back([cb] {
    // Checked only at delivery, so the result is true even if this callback is empty.
    if (cb.succeeded) cb.succeeded();
  });
  return true;
}

bool FakeCentral::FailInitialize(const std::string& error) {
  if (inits_.empty()) return false;
  auto cb = std::move(inits_.front());
  inits_.erase(inits_.begin());
  queue_.push_back([cb, error] {
    if (cb.failed) cb.failed(error);
  });
  return true;
}

bool FakeCentral::Advertise(const std::string& address, const std::string& name) {
  if (!scanning_ || !scan_.found) return false;
  // Copies the callback, so a later Scan with other callbacks does not redirect this sighting.
  queue_.push_back([cb = scan_.found, address, name] { cb(address, name); });
  return true;
}

bool FakeCentral::AdvertiseServices(const std::string& address, const std::string& name,
                                    const std::vector<std::string>& uuids) {
  if (!scanning_ || !foundWithServices_) return false;
  queue_.push_back([cb = foundWithServices_, address, name, uuids] { cb(address, name, uuids); });
  return true;
}

bool FakeCentral::AdvertiseWithData(const std::string& address, const std::string& name, int rssi,
                                    const Bytes& advert) {
  if (!scanning_ || !scan_.foundWithAdvert) return false;
  queue_.push_back([cb = scan_.foundWithAdvert, address, name, rssi, advert] { cb(address, name, rssi, advert); });
  return true;
}

// Pass remember as false when replaying: Connect loops over discovered_[address], and appending to
// it there would invalidate the loop.
bool FakeCentral::Discover(const std::string& address, const std::string& service,
                           const std::string& characteristic, bool remember) {
  auto it = connections_.find(address);
  if (it == connections_.end()) return false;
  // Stored before the callback check, so a later Connect that does have a callback can replay it.
  if (remember) discovered_[address].push_back({service, characteristic});
  if (!it->second.characteristicDiscovered) return false;
  queue_.push_back([cb = it->second.characteristicDiscovered, address, service, characteristic] {
    cb(address, service, characteristic);
  });
  return true;
}

// Forgets the link, its characteristics and its subscriptions without queuing a report; the
// callers decide which one is due.
void FakeCentral::Drop(const std::string& address) {
  connections_.erase(address);
  discovered_.erase(address);
  std::erase_if(subscriptions_, [&](const auto& kv) { return kv.first.first == address; });
}

bool FakeCentral::DropLink(const std::string& address) {
  auto it = connections_.find(address);
  if (it == connections_.end()) return false;
  // Copied first, because Drop erases the entry that it points to.
  auto cb = it->second.disconnected;
  Drop(address);
  if (!cb) return false;
  queue_.push_back([cb, address] { cb(address); });
  return true;
}

size_t FakeCentral::LoseAdapter() {
  // Addresses are collected first, as DropLink erases from connections_. The result counts
  // reports, not links: with three links, one lacking a disconnected callback, all three go and 2
  // is returned.
  std::vector<std::string> addresses;
  for (const auto& kv : connections_) addresses.push_back(kv.first);
  size_t n = 0;
  for (const auto& a : addresses) n += DropLink(a);
  scanning_ = false;
  return n;
}

// Answers the oldest Disconnect for this address with its done callback alone; the link's
// disconnected callback is dropped unused, which keeps it to one report.
bool FakeCentral::CompleteDisconnect(const std::string& address) {
  auto it = disconnects_.find(address);
  if (it == disconnects_.end() || it->second.empty()) return false;
  auto cb = std::move(it->second.front());
  it->second.pop_front();
  Drop(address);
  if (!cb) return false;
  queue_.push_back([cb, address] { cb(address); });
  return true;
}

bool FakeCentral::CompleteSubscribe(const std::string& address, const std::string& characteristic) {
  auto it = subscriptions_.find({address, characteristic});
  if (it == subscriptions_.end()) return false;
  // Set before the callback check, so Notify works even when no subscribed callback was given and
  // this returns false.
  it->second.active = true;
  if (!it->second.callbacks.subscribed) return false;
  queue_.push_back([cb = it->second.callbacks.subscribed, address, characteristic] { cb(address, characteristic); });
  return true;
}

bool FakeCentral::Notify(const std::string& address, const std::string& characteristic, const Bytes& data) {
  auto it = subscriptions_.find({address, characteristic});
  if (it == subscriptions_.end() || !it->second.active || !it->second.callbacks.data) return false;
  queue_.push_back([cb = it->second.callbacks.data, address, characteristic, data] { cb(address, characteristic, data); });
  return true;
}

// Answers the oldest Read of any address; the characteristic is passed on, not matched against the
// request. CompleteWrite and CompleteUnsubscribe work the same way.
bool FakeCentral::CompleteRead(const std::string& characteristic, const Bytes& data) {
  if (reads_.empty()) return false;
  auto cb = std::move(reads_.front());
  // Removed before the check, so a request with an empty callback is used up and does not block
  // the next one.
  reads_.pop_front();
  if (!cb) return false;
  queue_.push_back([cb, characteristic, data] { cb(characteristic, data); });
  return true;
}

bool FakeCentral::CompleteWrite(const std::string& characteristic) {
  if (writes_.empty()) return false;
  auto cb = std::move(writes_.front());
  writes_.pop_front();
  if (!cb) return false;
  queue_.push_back([cb, characteristic] { cb(characteristic); });
  return true;
}

bool FakeCentral::CompleteUnsubscribe(const std::string& characteristic) {
  if (unsubscribes_.empty()) return false;
  auto cb = std::move(unsubscribes_.front());
  unsubscribes_.pop_front();
  if (!cb) return false;
  queue_.push_back([cb, characteristic] { cb(characteristic); });
  return true;
}

// False while a Subscribe still waits for its answer.
bool FakeCentral::IsSubscribed(const std::string& address, const std::string& characteristic) const {
  auto it = subscriptions_.find({address, characteristic});
  return it != subscriptions_.end() && it->second.active;
}

std::vector<std::string> FakeCentral::Ops() const {
  std::vector<std::string> out;
  out.reserve(calls.size());
  for (auto& c : calls) out.push_back(c.op);
  return out;
}

}  // namespace platform::ble
