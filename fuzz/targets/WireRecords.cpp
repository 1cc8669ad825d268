// Cloud records as a backend or a client sends them: any text parses or is refused without throwing, the
// fast writer writes exactly what the JSON library writes, and a parsed record written and read again is the
// same record.
#include <string>

#include "FuzzCheck.h"
#include "wire/CloudRecords.h"

namespace {

template <class Rec>
void RoundTrip(std::string_view text) {
  const auto rec = Rec::Parse(text);
  if (!rec) return;
  const std::string written = rec->ToText();
  FUZZ_CHECK(written == wire::ToText(rec->ToJson()));
  const auto again = Rec::Parse(written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->ToText() == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0: RoundTrip<CloudUserData>(text); break;
    case 1: RoundTrip<CloudUserDataSignIn>(text); break;
    case 2: RoundTrip<CloudCallBackLogInData>(text); break;
    case 3: RoundTrip<CloudSportData>(text); break;
    case 4: RoundTrip<CloudGetData>(text); break;
    default: RoundTrip<CloudSportDataBack>(text); break;
  }
  return 0;
}
