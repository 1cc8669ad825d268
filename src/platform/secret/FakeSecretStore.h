#pragma once
// In-memory SecretStore for tests; `reachable = false` behaves like a session with no keyring.
#include <map>

#include "platform/secret/SecretStore.h"

namespace platform {

class FakeSecretStore : public SecretStore {
 public:
  bool reachable = true;
  std::map<std::string, std::string> secrets;

  bool Store(const std::string& key, const std::string& secret, std::string* why) override;
  std::optional<std::string> Lookup(const std::string& key, std::string* why) override;
  bool Clear(const std::string& key, std::string* why) override;
};

}  // namespace platform
