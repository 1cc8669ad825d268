#pragma once
#include <cstdint>

namespace server {

// At most count events within any windowMs; a count of 0 or less turns the limit off.
struct RateLimit {
  int count = 0;
  std::int64_t windowMs = 0;
};

}  // namespace server
