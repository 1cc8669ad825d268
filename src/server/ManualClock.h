#pragma once
// Test double of the backend's clock: time moves only when told to; safe to read from server threads.
#include <atomic>
#include <cstdint>

#include "server/Clock.h"

namespace server {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
  std::int64_t NowMs() const override { return now_.load(); }
  void Set(std::int64_t ms) { now_.store(ms); }
  void Advance(std::int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace server
