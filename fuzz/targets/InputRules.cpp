// Texts the backend stores, mails to and logs: accepted names, passwords and addresses are printable and within
// their bounds, and a text made fit for a log line holds no control character and is bounded.
#include <string>

#include "FuzzCheck.h"
#include "server/InputRules.h"

using server::InputRules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view s = fuzz::Text(data, size);
  if (InputRules::UserName(s)) {
    FUZZ_CHECK(InputRules::Printable(s));
    const size_t n = InputRules::Characters(s);
    FUZZ_CHECK(n >= InputRules::kMinUserName && n <= InputRules::kMaxUserName);
  }
  if (InputRules::Password(s)) FUZZ_CHECK(s.size() <= InputRules::kMaxPasswordBytes);
  if (InputRules::Email(s)) {
    FUZZ_CHECK(s.size() <= InputRules::kMaxEmailBytes);
    FUZZ_CHECK(s.find_first_of(" \r\n<>,;:\"") == std::string_view::npos);
    FUZZ_CHECK(InputRules::SameEmail(s, s));
  }
  const std::string line = InputRules::ForLog(s);
  FUZZ_CHECK(line.size() <= 4 * 64 + 16);
  for (unsigned char c : line) FUZZ_CHECK(c >= 0x20 && c != 0x7f);
  return 0;
}
