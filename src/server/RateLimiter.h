#pragma once
// Sliding-window limit of events per key (a client address) within one server process.
//
// Every call costs O(1) amortised however many keys are live: each key sits once in a queue, and
// every call looks at a few keys at its front, dropping those whose window has passed and moving
// the others to its back. Memory is bounded: past maxKeys live keys, the key at the front (the one
// that went longest without a fresh look) is dropped first, with a log line at most once a minute.
// A dropped key starts with an empty window; at the default cap a flood needs that many distinct
// addresses (or IPv6 networks) within one window to make the limiter forget one of them. Keys are
// kept as a keyed 64-bit hash (random key per process), so no one can aim two texts at one window.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/Clock.h"
#include "server/RateLimit.h"
#include "server/ServerLog.h"

namespace server {

class RateLimiter {
 public:
  static constexpr std::size_t kDefaultMaxKeys = 100'000;  // some 20 MB at 20 events per window

  RateLimiter(const Clock& clock, RateLimit limit, std::size_t maxKeys = kDefaultMaxKeys, ServerLog* log = nullptr);
  ~RateLimiter();
  RateLimiter(const RateLimiter&) = delete;
  RateLimiter& operator=(const RateLimiter&) = delete;

  // Counts one event; false when the key has used up its window (the event is then not
  // counted, so a flood does not extend its own ban).
  bool Allow(const std::string& key);
  // Seconds until the key may try again; 0 when it may now.
  std::int64_t RetryAfterSeconds(const std::string& key);
  // Keys that hold events right now.
  std::size_t LiveKeys();

 private:
  struct Entry {
    // The newest events, oldest first from head, at most limit.count of them in a ring.
    std::vector<std::int64_t> ring;
    std::size_t head = 0;
    std::int64_t Oldest() const { return ring[head]; }
    std::int64_t Newest() const { return ring[(head + ring.size() - 1) % ring.size()]; }
  };
  using Map = std::unordered_map<std::uint64_t, Entry>;

  std::uint64_t Hash(const std::string& key) const;
  // Events of e still inside the window.
  std::size_t Live(const Entry& e, std::int64_t now) const;
  void ExpireSome(std::int64_t now);
  void DropFront(std::int64_t now);

  const Clock& clock_;
  const RateLimit limit_;
  const std::size_t maxKeys_;
  ServerLog* log_;
  unsigned char hashKey_[16];
  std::mutex mutex_;
  Map entries_;
  // Every key of entries_ once, with a time at or before its newest event.
  std::deque<std::pair<std::uint64_t, std::int64_t>> queue_;
  bool loggedDrop_ = false;
  std::int64_t lastDropLogMs_ = 0;
  std::size_t droppedSinceLog_ = 0;
};

}  // namespace server
