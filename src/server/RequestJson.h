#pragma once
// Defensive reading of request bodies: nesting depth bounded before parsing, member types
// checked before a record is built from them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

class RequestJson {
 public:
  // nullopt for broken JSON, invalid UTF-8, nesting deeper than maxDepth or a non-object.
  static std::optional<nlohmann::json> ParseObject(std::string_view body, std::size_t maxDepth);
  static bool DepthWithin(std::string_view text, std::size_t maxDepth);

  // Each listed member is absent or of the named kind (integers also within range).
  static bool TextsOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys);
  static bool Int32sOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys);
  static bool Int64sOrAbsent(const nlohmann::json& j, std::initializer_list<const char*> keys);
};

}  // namespace server
