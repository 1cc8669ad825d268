// Parameter texts typed on the parameter page: accepted exactly when the text is one whole number 0..255, and
// a refusal always names the field.
#include <string>

#include "FuzzCheck.h"
#include "app/protocol/DataText.h"
#include "app/protocol/ParamText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string e = ParamText::ByteError("run speed", text);
  const auto v = DataText::ParseInteger(text);
  const bool oneByte = text.find(',') == std::string_view::npos && v && *v >= 0 && *v <= 255;
  FUZZ_CHECK(e.empty() == oneByte);
  if (!e.empty()) FUZZ_CHECK(e.rfind("run speed: ", 0) == 0);

  // The block's first error is the first field's own error.
  const std::string blockError = ParamText::BlockError(text, "5", "6");
  FUZZ_CHECK(blockError.empty() == e.empty());
  FUZZ_CHECK(ParamText::BlockError("5", "6", text).empty() == e.empty());
  return 0;
}
