// Calibration values typed or stored as decimal text: a parsed value prints to a text that parses back to
// the same float, in every locale.
#include <cmath>
#include <string>

#include "FuzzCheck.h"
#include "app/framework/PW_Calibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  float v = 0;
  if (!PW_Calibration::ParseDecimal(text, v)) return 0;
  FUZZ_CHECK(std::isfinite(v));
  const std::string printed = PW_Calibration::DecimalText(v);
  float back = 0;
  FUZZ_CHECK(PW_Calibration::ParseDecimal(printed, back));
  FUZZ_CHECK(back == v);
  return 0;
}
