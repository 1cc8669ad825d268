/*
 * Produces random bytes, hex text and codes from libsodium's generator, which EnsureSodium
 * initialises before the first draw.
 */
#include "server/SecureRandom.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

namespace {

void EnsureSodium() {
  // The local static runs sodium_init once even when first calls race; a failure is remembered, so
  // later calls throw too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string SecureRandom::Bytes(std::size_t count) {
  EnsureSodium();
  std::string out(count, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string SecureRandom::Hex(std::size_t byteCount) {
  const std::string raw = Bytes(byteCount);
  // sodium_bin2hex also writes a closing NUL: 4 bytes need 9 characters, and pop_back leaves 8.
  std::string out(byteCount * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                 raw.size());
  out.pop_back();
  return out;
}

std::string SecureRandom::Code(std::size_t length, std::string_view alphabet) {
  EnsureSodium();
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
    out.push_back(alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))]);
  return out;
}

}  // namespace server
