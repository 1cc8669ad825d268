// A grip's stream of squeeze values into paging words: only the documented words come out, a stream with no
// squeeze gives none, and a grip left released ends every squeeze.
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "app/video/DYKeyMode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::set<std::string> kWords{".", "-", "..", ".-", "none"};
  DYKeyMode keys;
  bool squeezed = false;
  // Each byte is a run: its top bit the value, its low bits how many frames it lasts.
  for (size_t i = 0; i < size; ++i) {
    const int value = data[i] >> 7;
    const int frames = 1 + (data[i] & 0x7f);
    for (int f = 0; f < frames; ++f) {
      const std::string word = keys.CondrolDouyin(value);
      FUZZ_CHECK(kWords.count(word) == 1);
      if (!squeezed) FUZZ_CHECK(word == "none");
      if (value) squeezed = true;
    }
  }
  // Released long enough, every squeeze has been told.
  for (int f = 0; f < 3 * (DYKeyMode::kLongFrames + DYKeyMode::kGapFrames); ++f) keys.CondrolDouyin(0);
  FUZZ_CHECK(keys.CondrolDouyin(0) == "none");
  return 0;
}
