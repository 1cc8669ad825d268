#pragma once
// SecretStore on the freedesktop Secret Service (gnome-keyring, KWallet's bridge and the like) through libsecret.
// Calls are short synchronous D-Bus round trips on the caller's thread; with no session bus or no service on it
// every call fails with the reason and nothing is kept anywhere else.
#include "platform/secret/SecretStore.h"

namespace platform {

class LibsecretStore : public SecretStore {
 public:
  // Secrets are told apart by `application` (so two installs with different data folders do not mix) and key.
  explicit LibsecretStore(std::string application = "brevantix");
  bool Store(const std::string& key, const std::string& secret, std::string* why) override;
  std::optional<std::string> Lookup(const std::string& key, std::string* why) override;
  bool Clear(const std::string& key, std::string* why) override;

 private:
  std::string application_;
};

}  // namespace platform
