#pragma once
// Reading a frame's payload: byte items checked strictly, little-endian values assembled in wide unsigned types
// first, so no text can overflow or reach outside the items.
#include <cstddef>
#include <cstdint>

#include "app/protocol/DataText.h"

class FrameValues {
 public:
  FrameValues() = delete;
  // Items first .. first+count-1 as bytes into out; false (out partly written) if one is not a byte or missing.
  static bool Bytes(const DataItems& items, size_t first, size_t count, int* out) {
    if (first + count > items.size() || first + count > DataItems::kMaxViews) return false;
    for (size_t i = 0; i < count; ++i)
      if (!DataText::ParseByte(items[first + i], out[i])) return false;
    return true;
  }
  static int32_t Unsigned16(int lo, int hi) { return lo + 256 * hi; }
  // The device's signed reading: 16-bit value minus 32768.
  static int32_t Offset16(int lo, int hi) { return Unsigned16(lo, hi) - 32768; }
  // 32-bit little-endian, two's complement: a top byte of 128 or more gives a negative value.
  static int32_t Int32(const int* b) {
    const uint32_t u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                       static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return static_cast<int32_t>(u);
  }
};
