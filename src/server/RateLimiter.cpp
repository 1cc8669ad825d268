/*
 * Keeps the times of counted events per key in arrival order and allows a new event while fewer
 * than the limit lie inside the window. Both public methods read the clock, lock mutex_, drop
 * expired times and then compare what is left with the limit. The private helpers take no lock
 * themselves, so they must be called with it held.
 */
#include "server/RateLimiter.h"

namespace server {

namespace {

// Bounds memory under a flood from many addresses.
constexpr std::size_t kSweepThreshold = 50'000;

}  // namespace

void RateLimiter::Expire(std::deque<std::int64_t>& events, std::int64_t now) const {
  while (!events.empty() && events.front() <= now - limit_.windowMs) events.pop_front();
}

void RateLimiter::SweepIfLarge(std::int64_t now) {
  if (events_.size() < kSweepThreshold) return;
  for (auto it = events_.begin(); it != events_.end();) {
    // Keys still inside their window stay, so the map can remain above the threshold after a
    // sweep.
    Expire(it->second, now);
    it = it->second.empty() ? events_.erase(it) : std::next(it);
  }
}

bool RateLimiter::Allow(const std::string& key) {
  if (limit_.count <= 0) return true;
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(mutex_);
  SweepIfLarge(now);
  auto& events = events_[key];
  Expire(events, now);
  if (static_cast<int>(events.size()) >= limit_.count) return false;
  events.push_back(now);
  return true;
}

std::int64_t RateLimiter::RetryAfterSeconds(const std::string& key) {
  if (limit_.count <= 0) return 0;
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(mutex_);
  auto it = events_.find(key);
  if (it == events_.end()) return 0;
  Expire(it->second, now);
  if (static_cast<int>(it->second.size()) < limit_.count) return 0;
  const std::int64_t waitMs = it->second.front() + limit_.windowMs - now;
  // Rounds up so that the wait is never too short: 1 ms gives 1 s, 1001 ms gives 2 s.
  return (waitMs + 999) / 1000;
}

}  // namespace server
