/*
 * Secrets live in a plain map, and each operation consults the reachable flag first. While it is
 * false the calls fail and leave the map alone, so earlier entries are back once it is set again.
 */
#include "platform/secret/FakeSecretStore.h"

namespace platform {

namespace {
constexpr const char* kUnreachable = "no Secret Service keyring is reachable (test double switched off)";
}

bool FakeSecretStore::Store(const std::string& key, const std::string& secret, std::string* why) {
  if (!reachable) {
    if (why) *why = kUnreachable;
    return false;
  }
  secrets[key] = secret;
  return true;
}

std::optional<std::string> FakeSecretStore::Lookup(const std::string& key, std::string* why) {
  if (why) *why = reachable ? "" : kUnreachable;
  if (!reachable) return std::nullopt;
  auto it = secrets.find(key);
  // A missing key returns nullopt just as an unreachable store does; only the latter puts the
  // unreachable text in why.
  if (it == secrets.end()) return std::nullopt;
  return it->second;
}

bool FakeSecretStore::Clear(const std::string& key, std::string* why) {
  if (!reachable) {
    if (why) *why = kUnreachable;
    return false;
  }
  // Erasing a key that is not there also counts as success.
  secrets.erase(key);
  return true;
}

}  // namespace platform
