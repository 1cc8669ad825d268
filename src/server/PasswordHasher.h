#pragma once
// Argon2id password hashes in the PHC string form; the cost is a setting (OWASP by default).
#include <cstdint>
#include <string>
#include <string_view>

namespace server {

class ServerMetrics;

struct Argon2Params {
  std::uint32_t memoryKib = 19 * 1024;
  std::uint32_t passes = 2;
  std::uint32_t lanes = 1;

  // The OWASP minimum for argon2id: 19 MiB, 2 passes, 1 lane.
  static Argon2Params Owasp() { return {}; }
  // Cheapest legal cost; only for tests that hash many passwords.
  static Argon2Params Fast() { return {8, 1, 1}; }
};

class PasswordHasher {
 public:
  // metrics, when given, counts the hashes in flight and must outlive the hasher.
  explicit PasswordHasher(Argon2Params params = Argon2Params::Owasp(), ServerMetrics* metrics = nullptr);

  const Argon2Params& Params() const { return params_; }
  std::string Hash(std::string_view password) const;
  // Constant-time comparison; false for a malformed stored hash.
  bool Verify(const std::string& encoded, std::string_view password) const;
  // True when the stored hash was made with other parameters than the current ones.
  bool NeedsRehash(const std::string& encoded) const;
  // Spends the cost of one verification, so an unknown user name answers no faster than a
  // wrong password.
  void VerifyDummy(std::string_view password) const;

 private:
  Argon2Params params_;
  ServerMetrics* metrics_ = nullptr;
  std::string dummyHash_;
};

}  // namespace server
