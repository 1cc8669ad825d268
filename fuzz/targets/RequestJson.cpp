// Request bodies as clients send them: a body is taken only when it is a JSON object within the depth bound,
// the depth check agrees with the parser, and member type checks never throw.
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "server/RequestJson.h"

using server::RequestJson;

namespace {

// Whether any object in the text names a member twice (a plain parser keeps the last one silently).
bool DuplicateKeys(std::string_view body) {
  std::vector<std::set<std::string>> open;
  bool dup = false;
  const auto ignored = nlohmann::json::parse(
      body,
      [&](int, nlohmann::json::parse_event_t e, nlohmann::json& parsed) {
        if (e == nlohmann::json::parse_event_t::object_start) open.emplace_back();
        if (e == nlohmann::json::parse_event_t::object_end && !open.empty()) open.pop_back();
        if (e == nlohmann::json::parse_event_t::key && !open.empty() &&
            !open.back().insert(parsed.get<std::string>()).second)
          dup = true;
        return true;
      },
      false);
  (void)ignored;
  return dup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body = fuzz::Text(data, size);
  constexpr size_t kDepth = 8;
  const auto j = RequestJson::ParseObject(body, kDepth);
  if (j) {
    FUZZ_CHECK(j->is_object());
    FUZZ_CHECK(!DuplicateKeys(body));
    FUZZ_CHECK(RequestJson::DepthWithin(body, kDepth));
    // What we took is what a strict parser reads from the same bytes.
    FUZZ_CHECK(nlohmann::json::parse(body, nullptr, false) == *j);
    RequestJson::TextsOrAbsent(*j, {"userName", "passWord", "email"});
    RequestJson::Int32sOrAbsent(*j, {"sportData", "sportTime"});
    RequestJson::Int64sOrAbsent(*j, {"createTime", "startTime", "endTime"});
  } else {
    const auto plain = nlohmann::json::parse(body, nullptr, false);
    // Refused although a plain parser reads an object: only for depth, a member named twice or invalid UTF-8
    // (which it would throw on when dumping). The plain parser stops at a NUL byte; we refuse what follows it
    // as trailing garbage.
    if (!plain.is_discarded() && plain.is_object() && body.find('\0') == std::string_view::npos &&
        !DuplicateKeys(body)) {
      bool dumps = true;
      try {
        (void)plain.dump();
      } catch (const nlohmann::json::exception&) {
        dumps = false;
      }
      FUZZ_CHECK(!RequestJson::DepthWithin(body, kDepth) || !dumps);
    }
  }
  return 0;
}
