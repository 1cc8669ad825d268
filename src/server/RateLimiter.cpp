#include "server/RateLimiter.h"

#include <sodium.h>

#include <algorithm>

namespace server {

namespace {
// Keys looked at per call besides its own: more than the one key a call can add, so the queue
// keeps pace, without a long pause after a quiet spell.
constexpr int kLookPerCall = 4;
}  // namespace

RateLimiter::RateLimiter(const Clock& clock, RateLimit limit, std::size_t maxKeys, ServerLog* log)
    : clock_(clock), limit_(limit), maxKeys_(std::max<std::size_t>(1, maxKeys)), log_(log) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  crypto_shorthash_keygen(hashKey_);
}

RateLimiter::~RateLimiter() = default;

std::uint64_t RateLimiter::Hash(const std::string& key) const {
  static_assert(crypto_shorthash_BYTES == sizeof(std::uint64_t) && crypto_shorthash_KEYBYTES == sizeof hashKey_);
  std::uint64_t out = 0;
  crypto_shorthash(reinterpret_cast<unsigned char*>(&out), reinterpret_cast<const unsigned char*>(key.data()),
                   key.size(), hashKey_);
  return out;
}

std::size_t RateLimiter::Live(const Entry& e, std::int64_t now) const {
  // The ring holds events in time order: count those after the window's start from the newest.
  std::size_t n = 0;
  const std::size_t size = e.ring.size();
  for (std::size_t i = 0; i < size; ++i) {
    if (e.ring[(e.head + size - 1 - i) % size] <= now - limit_.windowMs) break;
    ++n;
  }
  return n;
}

void RateLimiter::ExpireSome(std::int64_t now) {
  for (int i = 0; i < kLookPerCall && !queue_.empty(); ++i) {
    // The time noted with a key is at most its newest event: while that is in the window the key
    // needs no look.
    const auto [key, noted] = queue_.front();
    if (noted > now - limit_.windowMs) break;
    queue_.pop_front();
    auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    const std::int64_t newest = it->second.Newest();
    if (newest <= now - limit_.windowMs) entries_.erase(it);
    else queue_.push_back({key, newest});
  }
}

void RateLimiter::DropFront(std::int64_t now) {
  entries_.erase(queue_.front().first);
  queue_.pop_front();
  ++droppedSinceLog_;
  if (log_ && (!loggedDrop_ || now - lastDropLogMs_ >= 60'000)) {
    log_->Warning("rate limiter full (" + std::to_string(maxKeys_) + " addresses): dropped the oldest " +
                  std::to_string(droppedSinceLog_) + " window(s)");
    lastDropLogMs_ = now;
    loggedDrop_ = true;
    droppedSinceLog_ = 0;
  }
}

bool RateLimiter::Allow(const std::string& key) {
  if (limit_.count <= 0) return true;
  const std::int64_t now = clock_.NowMs();
  const std::uint64_t h = Hash(key);
  std::lock_guard lock(mutex_);
  ExpireSome(now);
  auto it = entries_.find(h);
  if (it == entries_.end()) {
    if (entries_.size() >= maxKeys_) DropFront(now);
    it = entries_.emplace(h, Entry{}).first;
    it->second.ring.reserve(static_cast<std::size_t>(limit_.count));
    queue_.push_back({h, now});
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
  return true;
}

std::int64_t RateLimiter::RetryAfterSeconds(const std::string& key) {
  if (limit_.count <= 0) return 0;
  const std::int64_t now = clock_.NowMs();
  const std::uint64_t h = Hash(key);
  std::lock_guard lock(mutex_);
  auto it = entries_.find(h);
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
