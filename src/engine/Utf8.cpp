/*
 * Walks UTF-8 text by code point; counting and offset lookup both advance by the length the
 * decoder reports, so they agree on malformed text.
 */
#include "engine/Utf8.h"

namespace engine {

// Decodes one code point at i; malformed bytes count as one replacement character each.
char32_t Utf8DecodeAt(const std::string& s, size_t i, size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFD;
  }
  // Masks off the length bits: 0xC3 leaves 3, and a following 0xA9 makes 0xE9.
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb >> 6) != 2) {
      // Consumes the lead byte alone, so the byte that broke the sequence is decoded afresh.
      len = 1;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  len = n;
  return c;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0, len = 0; i < s.size(); i += len, ++n) Utf8DecodeAt(s, i, len);
  return n;
}

size_t Utf8ByteOffset(const std::string& s, size_t chars) {
  size_t i = 0;
  for (size_t len = 0; chars > 0 && i < s.size(); i += len, --chars) Utf8DecodeAt(s, i, len);
  return i;
}

}  // namespace engine
