#pragma once
// Sliding-window limit of events per key (a client address) within one server process.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/Clock.h"

namespace server {

struct RateLimit {
  int count = 0;            // events allowed per window; 0 or less turns the limit off
  std::int64_t windowMs = 0;
};

class RateLimiter {
 public:
  RateLimiter(const Clock& clock, RateLimit limit) : clock_(clock), limit_(limit) {}

  // Counts one event; false when the key has used up its window (the event is then not
  // counted, so a flood does not extend its own ban).
  bool Allow(const std::string& key);
  // Seconds until the key may try again; 0 when it may now.
  std::int64_t RetryAfterSeconds(const std::string& key);

 private:
  void Expire(std::deque<std::int64_t>& events, std::int64_t now) const;
  void SweepIfLarge(std::int64_t now);

  const Clock& clock_;
  RateLimit limit_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> events_;
};

}  // namespace server
