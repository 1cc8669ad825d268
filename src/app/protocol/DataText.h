#pragma once
// Data texts (comma-separated items, empty items kept, nothing trimmed) and frame texts (a characteristic UUID
// followed by one unsigned decimal item per byte). Splitting copies nothing; parsing never throws.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The items of one data text: the total count, and where the first kMaxViews items lie in the text (every known
// frame kind fits; longer texts are only counted). Views are valid while the text is.
struct DataItems {
  static constexpr size_t kMaxViews = 16;
  size_t count = 0;
  const char* text = nullptr;
  size_t start[kMaxViews];  // set for the first min(count, kMaxViews) items only
  size_t length[kMaxViews];

  size_t size() const { return count; }
  // "" for an index beyond the viewed items.
  std::string_view operator[](size_t i) const {
    return i < count && i < kMaxViews ? std::string_view(text + start[i], length[i]) : std::string_view();
  }
};

class DataText {
 public:
  DataText() = delete;
  static DataItems Split(std::string_view text);
  static std::vector<std::string> SplitAll(std::string_view text);
  // A notified byte item: decimal digits only (no sign, no spaces), value 0 to 255.
  static bool ParseByte(std::string_view item, int& out);
  // Standard integer syntax: optional surrounding white space and an optional sign; nullopt when the text is not
  // an integer or does not fit 64 bits.
  static std::optional<int64_t> ParseInteger(std::string_view item);
  // The UUID, then ",<byte>" for every byte.
  static std::string FrameText(std::string_view uuid, const uint8_t* bytes, size_t count);
  static std::string FrameText(std::string_view uuid, const std::vector<uint8_t>& bytes) {
    return FrameText(uuid, bytes.data(), bytes.size());
  }
};
