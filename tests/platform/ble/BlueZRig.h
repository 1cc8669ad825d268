#pragma once
// A private bus with the fake BlueZ and a BlueZ central on it, all on the test thread: Until() lets both handle
// their traffic, waiting on their sockets, until a condition holds or a generous bound passes.
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ble/BluezCentral.h"
#include "platform/ble/testing/FakeBluez.h"
#include "platform/ble/testing/PrivateBus.h"

namespace bluez_test {

struct LogLine {
  platform::ble::BluezCentral::LogLevel level;
  std::string text;
};

class BlueZRig {
 public:
  explicit BlueZRig(platform::ble::testing::FakeBluez::Options options = {}, bool startFake = true,
                    const std::string& denyDestination = "")
      : bus(denyDestination) {
    if (startFake) fake = std::make_unique<platform::ble::testing::FakeBluez>(options);
    central = std::make_unique<platform::ble::BluezCentral>(
        [this](platform::ble::BluezCentral::LogLevel l, const std::string& t) { log.push_back({l, t}); });
  }
  ~BlueZRig() {
    central.reset();
    fake.reset();
  }

  // One round: both sides handle what is waiting, then wait (at most 20 ms) for more.
  void Step() {
    if (fake) fake->Process();
    central->Poll();
    pollfd fds[2] = {{fake ? fake->Fd() : -1, POLLIN, 0}, {central->BusFd(), POLLIN, 0}};
    ::poll(fds, 2, 20);
    if (fake) fake->Process();
    central->Poll();
  }
  // Bounded by wall time only as a safety net on a loaded machine; normally a few rounds.
  bool Until(const std::function<bool()>& done, std::chrono::seconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Step();
    }
    return true;
  }
  // Lets queued traffic settle: a few rounds with nothing expected.
  void Settle(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) Step();
  }
  bool Logged(const std::string& part) const {
    for (auto& l : log)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  platform::ble::testing::PrivateBus bus;
  std::unique_ptr<platform::ble::testing::FakeBluez> fake;
  std::unique_ptr<platform::ble::BluezCentral> central;
  std::vector<LogLine> log;
};

}  // namespace bluez_test
