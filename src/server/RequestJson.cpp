#include "server/RequestJson.h"

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace server {

bool RequestJson::DepthWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    // Brackets inside a string are plain text, and the escaped flag keeps a backslashed quote from
    // ending the string early.
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      // With maxDepth 2, [[1]] passes and [[[1]]] fails at its third bracket.
      if (++depth > maxDepth) return false;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::optional<nlohmann::json> RequestJson::ParseObject(std::string_view body, std::size_t maxDepth) {
  // A raw NUL is never valid JSON, but the parser would take it for the end of the text.
  if (body.find('\0') != std::string_view::npos || !DepthWithin(body, maxDepth)) return std::nullopt;
  // A member named twice is read differently by different parsers (first or last wins), so the
  // request is refused rather than guessed at.
  std::vector<std::unordered_set<std::string>> open;
  bool duplicate = false;
  auto j = nlohmann::json::parse(
      body.begin(), body.end(),
      [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        switch (event) {
          case nlohmann::json::parse_event_t::object_start: open.emplace_back(); break;
          case nlohmann::json::parse_event_t::object_end:
            if (!open.empty()) open.pop_back();
            break;
          case nlohmann::json::parse_event_t::key:
            if (!open.empty() && !open.back().insert(parsed.get<std::string>()).second) duplicate = true;
            break;
          default: break;
        }
        return true;
      },
      false);
  if (duplicate || j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

bool RequestJson::TextsOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = j.find(key);
    if (it != j.end() && !it->is_string()) return false;
  }
  return true;
}

namespace {

bool IntWithin(const nlohmann::json& v, std::int64_t lo, std::int64_t hi) {
  // The parser stores non-negative integers as unsigned. Both callers pass a negative lo, so only
  // hi matters here, and comparing unsigned keeps 2^63 from wrapping to a negative number.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi);
  if (v.is_number_integer()) {
    const auto x = v.get<std::int64_t>();
    return x >= lo && x <= hi;
  }
  // Floating-point values end here, so 1.0 is refused.
  return false;
}

bool IntsOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys, std::int64_t lo,
                  std::int64_t hi) {
  for (const char* key : keys) {
    auto it = j.find(key);
    if (it != j.end() && !IntWithin(*it, lo, hi)) return false;
  }
  return true;
}

}  // namespace

bool RequestJson::Int32sOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys) {
  return IntsOrAbsent(j, keys, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

bool RequestJson::Int64sOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys) {
  return IntsOrAbsent(j, keys, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

}  // namespace server
