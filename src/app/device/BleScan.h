#pragma once
// The adapter's state as the app sees it, the one listener for scan reports (only the maker's devices pass),
// and the queue of device commands that the pump sends one at a time.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "app/device/BleLink.h"
#include "app/device/E_BleScanState.h"
#include "app/protocol/Listener.h"

namespace engine {
class Log;
}

class BleScan {
 public:
  static constexpr size_t kMaxWaiting = 500;
  using Entry = std::array<std::string, 3>;  // action, address, data
  using Triple = Listener<const std::string&, const std::string&, const std::string&>;

  static BleScan& GetInstance();
  explicit BleScan(BleLink* link) : bluetoothInterface(link) {}
  BleScan(const BleScan&) = delete;
  BleScan& operator=(const BleScan&) = delete;

  std::string State = E_BleScanState::Start;
  Triple CallBackFun;
  BleLink* bluetoothInterface;
  std::string debugLog;
  std::deque<Entry> send_datas;

  // Makes fun the listener and starts, restarts or (while initialising) awaits the scan.
  void Scan(Triple::Fun fun);
  void StopScan();
  void ReceiveData(const std::string& state_r, const std::string& address, const std::string& data);
  // Appends a command unless 500 wait, or it is a data request identical to one still waiting.
  void AddSendData(const std::string& action, const std::string& address, const std::string& data);
  // Sends the head command ("StopScan" first for a "Connect").
  void SendData();

  // Counts Scan calls, so a caller can tell whether the running scan is still the one it started.
  uint64_t ScanGeneration() const { return scanGeneration_; }
  uint64_t DroppedCount() const { return dropped_; }
  // The reason given with the last "InitializeError" ("" before any), for screens that say why.
  const std::string& InitializeErrorText() const { return initializeError_; }
  void SetLog(engine::Log* log) { log_ = log; }

  // A request for a frame kind: a write of exactly the two bytes 24 and a kind id.
  static bool IsRequest(const std::string& action, const std::string& data);

 private:
  void Send(const std::string& action, const std::string& address, const std::string& data);
  void ReportDrops();

  uint64_t scanGeneration_ = 0;
  std::string initializeError_;
  bool awaitingInit_ = false;  // an Initialize this scanner sent is not answered yet
  uint64_t dropped_ = 0;
  uint64_t burstDropped_ = 0;
  engine::Log* log_ = nullptr;
};
