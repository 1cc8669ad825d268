#pragma once
// UTF-8 helpers for text the user types or the app shows: malformed bytes count as one replacement character.
#include <cstddef>
#include <string>

namespace engine {

// Decodes the code point starting at byte i and sets len to its byte count (1 for a malformed byte).
char32_t Utf8DecodeAt(const std::string& s, size_t i, size_t& len);
// True for a byte that continues a multi-byte sequence.
inline bool Utf8IsContinuation(char c) { return (static_cast<unsigned char>(c) >> 6) == 2; }
// Number of characters (code points, each malformed byte counted once).
size_t Utf8Length(const std::string& s);
// Byte offset of character `chars` in s (s.size() past the end).
size_t Utf8ByteOffset(const std::string& s, size_t chars);

}  // namespace engine
