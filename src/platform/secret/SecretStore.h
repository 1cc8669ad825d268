#pragma once
// The platform's protected credential storage as the app sees it: a few secrets by key (the account password
// under "password"). A store that cannot reach its keyring says so and keeps nothing; there is no plain-text
// fallback.
#include <optional>
#include <string>

namespace platform {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // False, with the reason in *why, when the secret could not be kept.
  virtual bool Store(const std::string& key, const std::string& secret, std::string* why) = 0;
  // The stored secret; nullopt when none is stored or the keyring is unreachable (then *why says which).
  virtual std::optional<std::string> Lookup(const std::string& key, std::string* why) = 0;
  // Removes the secret; true also when there was none.
  virtual bool Clear(const std::string& key, std::string* why) = 0;
};

}  // namespace platform
