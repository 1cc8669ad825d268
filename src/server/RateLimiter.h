#pragma once
// Sliding-window limit of events per key (a client address) within one server process.
//
// Every call costs O(1) amortised however many keys are live: keys sit in a queue ordered by
// their newest event, so the ones whose window has passed are dropped from its front a few at a
// time. Memory is bounded: past maxKeys live keys, the keys with the oldest newest event are
// dropped first (they are the nearest to expiring anyway), with a log line at most once a minute.
// A dropped key starts with an empty window; at the default cap a flood needs that many distinct
// addresses (or IPv6 networks) within one window to make the limiter forget one of them.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Clock.h"
#include "server/RateLimit.h"
#include "server/ServerLog.h"

namespace server {

class RateLimiter {
 public:
  static constexpr std::size_t kDefaultMaxKeys = 100'000;  // some 30 MB at 20 events per window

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
  struct Entry;
  using Map = std::unordered_map<std::string, Entry>;
  struct Entry {
    // The newest events, oldest first, at most limit.count of them in a ring.
    std::vector<std::int64_t> ring;
    std::size_t head = 0;
    // Neighbours in the queue ordered by newest event.
    Map::value_type* older = nullptr;
    Map::value_type* newer = nullptr;
    std::int64_t Oldest() const { return ring[head]; }
    std::int64_t Newest() const { return ring[(head + ring.size() - 1) % ring.size()]; }
  };

  // Events of e still inside the window.
  std::size_t Live(const Entry& e, std::int64_t now) const;
  void Unlink(Map::value_type* node);
  void PushNewest(Map::value_type* node);
  void Erase(Map::value_type* node);
  void ExpireSome(std::int64_t now);

  const Clock& clock_;
  const RateLimit limit_;
  const std::size_t maxKeys_;
  ServerLog* log_;
  std::mutex mutex_;
  Map entries_;
  Map::value_type* oldest_ = nullptr;
  Map::value_type* newest_ = nullptr;
  bool loggedDrop_ = false;
  std::int64_t lastDropLogMs_ = 0;
  std::size_t droppedSinceLog_ = 0;
};

}  // namespace server
