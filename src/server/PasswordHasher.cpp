#include "server/PasswordHasher.h"

#include <argon2.h>

#include <cstdio>
#include <stdexcept>

#include "server/SecureRandom.h"
#include "server/ServerMetrics.h"

namespace server {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

}  // namespace

PasswordHasher::PasswordHasher(Argon2Params params, ServerMetrics* metrics) : params_(params), metrics_(metrics) {
  if (params_.lanes < 1 || params_.passes < 1 || params_.memoryKib < 8 * params_.lanes)
    throw std::invalid_argument("argon2id needs at least 1 lane, 1 pass and 8 KiB per lane");
  dummyHash_ = Hash(SecureRandom::Hex(16));
}

std::string PasswordHasher::Hash(std::string_view password) const {
  const ServerMetrics::Hashing counted(metrics_);
  const std::string salt = SecureRandom::Bytes(kSaltBytes);
  const std::size_t len = argon2_encodedlen(params_.passes, params_.memoryKib, params_.lanes,
                                            kSaltBytes, kHashBytes, Argon2_id);
  std::string encoded(len, '\0');
  const int rc = argon2id_hash_encoded(params_.passes, params_.memoryKib, params_.lanes,
                                       password.data(), password.size(), salt.data(), salt.size(),
                                       kHashBytes, encoded.data(), encoded.size());
  if (rc != ARGON2_OK) throw std::runtime_error(std::string("argon2id: ") + argon2_error_message(rc));
  encoded.resize(encoded.find('\0'));
  return encoded;
}

bool PasswordHasher::Verify(const std::string& encoded, std::string_view password) const {
  const ServerMetrics::Hashing counted(metrics_);
  return argon2id_verify(encoded.c_str(), password.data(), password.size()) == ARGON2_OK;
}

bool PasswordHasher::NeedsRehash(const std::string& encoded) const {
  unsigned version = 0, m = 0, t = 0, p = 0;
  // A string that does not yield all four numbers, such as another hash type, counts as outdated.
  if (std::sscanf(encoded.c_str(), "$argon2id$v=%u$m=%u,t=%u,p=%u$", &version, &m, &t, &p) != 4)
    return true;
  return version != ARGON2_VERSION_NUMBER || m != params_.memoryKib || t != params_.passes ||
         p != params_.lanes;
}

void PasswordHasher::VerifyDummy(std::string_view password) const { (void)Verify(dummyHash_, password); }

}  // namespace server
