// Data and frame texts as a device sends them: the two splitters agree, a parsed byte or integer reads back
// from its own text, and a frame text built from bytes gives those bytes back.
#include <string>

#include "FuzzCheck.h"
#include "app/protocol/DataText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const DataItems items = DataText::Split(text);
  const auto all = DataText::SplitAll(text);
  FUZZ_CHECK(items.size() == all.size());
  size_t joined = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i < DataItems::kMaxViews) FUZZ_CHECK(items[i] == all[i]);
    joined += all[i].size();
  }
  // Items plus the commas between them are the whole text: nothing trimmed, nothing lost.
  FUZZ_CHECK(joined + (all.empty() ? 0 : all.size() - 1) == text.size());

  for (const auto& item : all) {
    int b = -1;
    if (DataText::ParseByte(item, b)) {
      FUZZ_CHECK(b >= 0 && b <= 255);
      FUZZ_CHECK(!item.empty() && item.find_first_not_of("0123456789") == std::string::npos);
    }
    if (auto v = DataText::ParseInteger(item)) FUZZ_CHECK(DataText::ParseInteger(std::to_string(*v)) == v);
  }

  // Any bytes, as a frame text, split back into the UUID and the same bytes.
  const std::string frame = DataText::FrameText("0000fff1-0000-1000-8000-00805f9b34fb", data, size);
  const auto back = DataText::SplitAll(frame);
  FUZZ_CHECK(back.size() == size + 1);
  for (size_t i = 0; i < size; ++i) {
    int b = -1;
    FUZZ_CHECK(DataText::ParseByte(back[i + 1], b) && b == data[i]);
  }
  return 0;
}
