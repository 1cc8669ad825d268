// Request bodies as clients send them: a body is taken only when it is a JSON object within the depth bound,
// the depth check agrees with the parser, and member type checks never throw.
#include <string>

#include "FuzzCheck.h"
#include "server/RequestJson.h"

using server::RequestJson;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body = fuzz::Text(data, size);
  constexpr size_t kDepth = 8;
  const auto j = RequestJson::ParseObject(body, kDepth);
  if (j) {
    FUZZ_CHECK(j->is_object());
    FUZZ_CHECK(RequestJson::DepthWithin(body, kDepth));
    // What we took is what a strict parser reads from the same bytes.
    FUZZ_CHECK(nlohmann::json::parse(body, nullptr, false) == *j);
    RequestJson::TextsOrAbsent(*j, {"userName", "passWord", "email"});
    RequestJson::Int32sOrAbsent(*j, {"sportData", "sportTime"});
    RequestJson::Int64sOrAbsent(*j, {"createTime", "startTime", "endTime"});
  } else {
    const auto plain = nlohmann::json::parse(body, nullptr, false);
    // Refused although a plain parser reads an object: only for depth or invalid UTF-8 (which it would throw on
    // when dumping). The plain parser stops at a NUL byte; we refuse what follows it as trailing garbage.
    if (!plain.is_discarded() && plain.is_object() && body.find('\0') == std::string_view::npos) {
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
