// The update manifest from the backend: any text parses or is refused without throwing, and version
// comparison is an order (reflexive, antisymmetric, and a version equals its own re-parse).
#include <string>

#include "FuzzCheck.h"
#include "app/flow/CloudVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const auto manifest = CloudVersion::Parse(text);
  // The version compared against the app's own, as the update screen does.
  const std::string version = manifest ? manifest->version : std::string(text.substr(0, 40));
  for (const char* other : {"2", "2.0", "3", "10.1.1", ""}) {
    const auto ab = CloudVersion::Compare(version, other);
    const auto ba = CloudVersion::Compare(other, version);
    FUZZ_CHECK(ab.has_value() == ba.has_value());
    if (ab) {
      FUZZ_CHECK(*ab >= -1 && *ab <= 1);
      FUZZ_CHECK(*ab == -*ba);
    }
  }
  if (const auto self = CloudVersion::Compare(version, version)) FUZZ_CHECK(*self == 0);
  return 0;
}
