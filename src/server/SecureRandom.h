#pragma once
// Cryptographically secure random ids, salts and reset codes (libsodium).
#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class SecureRandom {
 public:
  // Unambiguous symbols for codes a person reads from an e-mail and types: no 0/O, 1/I.
  static constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

  static std::string Bytes(std::size_t count);
  static std::string Hex(std::size_t byteCount);  // lower-case, two digits per byte
  // Each symbol drawn uniformly from the alphabet (no modulo bias).
  static std::string Code(std::size_t length, std::string_view alphabet = kCodeAlphabet);
};

}  // namespace server
