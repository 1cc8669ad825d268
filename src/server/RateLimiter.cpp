#include "server/RateLimiter.h"

#include <algorithm>

namespace server {

namespace {
// Each call drops at most this many expired keys besides its own: enough to keep pace with the
// keys a call can add (one), without a long pause after a quiet spell.
constexpr int kExpirePerCall = 4;
}  // namespace

RateLimiter::RateLimiter(const Clock& clock, RateLimit limit, std::size_t maxKeys, ServerLog* log)
    : clock_(clock), limit_(limit), maxKeys_(std::max<std::size_t>(1, maxKeys)), log_(log) {}

RateLimiter::~RateLimiter() = default;

std::size_t RateLimiter::Live(const Entry& e, std::int64_t now) const {
  // The ring holds events in time order: count those after the window's start from the newest.
  std::size_t n = 0;
  const std::size_t size = e.ring.size();
  for (std::size_t i = 0; i < size; ++i) {
    const std::int64_t at = e.ring[(e.head + size - 1 - i) % size];
    if (at <= now - limit_.windowMs) break;
    ++n;
  }
  return n;
}

void RateLimiter::Unlink(Map::value_type* node) {
  Entry& e = node->second;
  (e.older ? e.older->second.newer : oldest_) = e.newer;
  (e.newer ? e.newer->second.older : newest_) = e.older;
  e.older = e.newer = nullptr;
}

void RateLimiter::PushNewest(Map::value_type* node) {
  node->second.older = newest_;
  node->second.newer = nullptr;
  (newest_ ? newest_->second.newer : oldest_) = node;
  newest_ = node;
}

void RateLimiter::Erase(Map::value_type* node) {
  Unlink(node);
  entries_.erase(entries_.find(node->first));
}

void RateLimiter::ExpireSome(std::int64_t now) {
  for (int i = 0; i < kExpirePerCall && oldest_; ++i) {
    if (oldest_->second.Newest() > now - limit_.windowMs) break;
    Erase(oldest_);
  }
}

bool RateLimiter::Allow(const std::string& key) {
  if (limit_.count <= 0) return true;
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(mutex_);
  ExpireSome(now);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (entries_.size() >= maxKeys_ && oldest_) {
      Erase(oldest_);
      ++droppedSinceLog_;
      if (log_ && (!loggedDrop_ || now - lastDropLogMs_ >= 60'000)) {
        log_->Warning("rate limiter full (" + std::to_string(maxKeys_) + " addresses): dropped the oldest " +
                      std::to_string(droppedSinceLog_) + " window(s)");
        lastDropLogMs_ = now;
        loggedDrop_ = true;
        droppedSinceLog_ = 0;
      }
    }
    it = entries_.emplace(key, Entry{}).first;
    it->second.ring.reserve(static_cast<std::size_t>(limit_.count));
  } else if (Live(it->second, now) >= static_cast<std::size_t>(limit_.count)) {
    return false;
  }
  Entry& e = it->second;
  if (e.ring.size() < static_cast<std::size_t>(limit_.count)) {
    e.ring.push_back(now);
  } else {
    // Full ring whose oldest event has left the window: overwrite it.
    e.ring[e.head] = now;
    e.head = (e.head + 1) % e.ring.size();
  }
  if (e.older || e.newer || oldest_ == &*it) Unlink(&*it);
  PushNewest(&*it);
  return true;
}

std::int64_t RateLimiter::RetryAfterSeconds(const std::string& key) {
  if (limit_.count <= 0) return 0;
  const std::int64_t now = clock_.NowMs();
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0;
  const Entry& e = it->second;
  if (Live(e, now) < static_cast<std::size_t>(limit_.count)) return 0;
  const std::int64_t waitMs = e.Oldest() + limit_.windowMs - now;
  return (waitMs + 999) / 1000;
}

std::size_t RateLimiter::LiveKeys() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace server
