#pragma once
// A digest of what the renderer would draw, built by the components that are drawn: the shell repaints only
// when the digest of a frame differs from the last one, so a still screen costs no painting at all.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class VisibleHash {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; size -= 8, p += 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      Mix(v);
    }
    uint64_t rest = 0;
    std::memcpy(&rest, p, size);
    Mix(rest ^ (uint64_t(size) << 56));
  }
  // Plain values (numbers, enums, the engine's float vectors and colours), strings, and lists of either.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  VisibleHash& operator<<(const T& v) {
    Bytes(&v, sizeof v);
    return *this;
  }
  VisibleHash& operator<<(std::string_view s) {
    Mix(s.size());
    Bytes(s.data(), s.size());
    return *this;
  }
  VisibleHash& operator<<(const std::string& s) { return *this << std::string_view(s); }
  template <class T>
  VisibleHash& operator<<(const std::vector<T>& list) {
    Mix(list.size());
    for (const auto& v : list) *this << v;
    return *this;
  }
  uint64_t Value() const { return h_; }

 private:
  void Mix(uint64_t v) {
    h_ ^= v + 0x9e3779b97f4a7c15ull + (h_ << 6) + (h_ >> 2);
    h_ *= 0xff51afd7ed558ccdull;
  }
  uint64_t h_ = 0xcbf29ce484222325ull;
};

class Transform;
// Adds an object's subtree as the scene's digest holds it (nothing for an inactive or dying object).
void HashVisibleTree(const Transform& root, VisibleHash& hash);

}  // namespace engine
