/*
 * Stores, looks up and clears secrets through libsecret's blocking calls, with each entry
 * identified by the pair of application name and key. Every operation first asks NotReady, whose
 * non-empty answer is the reason to stop before the keyring is touched. Failures come back as
 * false or nullopt with a text in why, and the function that received a GError also frees it.
 */
#include "platform/secret/LibsecretStore.h"

#include <libsecret/secret.h>

namespace platform {

namespace {

// The attribute names must match those the calls below pass in their argument lists; the entry
// with a null name ends the table. Being static, the schema stays valid for as long as libsecret
// may use the pointer.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.brevantix.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Copies the message, so the caller can free the error afterwards; a null error gives "unknown
// error".
std::string Reason(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  return "no Secret Service keyring is reachable (" + text + ")";
}

void Tell(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// libsecret would ask the user to unlock a locked keyring (or to create one) and wait for the answer, which on a
// session without a prompter never comes: such a keyring counts as unreachable instead.
std::string NotReady() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!service) {
    std::string why = Reason(error);
    if (error) g_error_free(error);
    return why;
  }
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  std::string why;
  // The error is tested first because collection is null in that case too; null without an error
  // means that no collection carries the default alias.
  if (error) why = Reason(error);
  else if (!collection) why = "the Secret Service has no default keyring";
  else if (secret_collection_get_locked(collection)) why = "the default keyring is locked";
  if (error) g_error_free(error);
  // Both objects are references owned here, but collection can be null at this point while service
  // cannot.
  if (collection) g_object_unref(collection);
  g_object_unref(service);
  return why;
}

}  // namespace

LibsecretStore::LibsecretStore(std::string application) : application_(std::move(application)) {}

bool LibsecretStore::Store(const std::string& key, const std::string& secret, std::string* why) {
  if (std::string notReady = NotReady(); !notReady.empty()) {
    Tell(why, notReady);
    return false;
  }
  GError* error = nullptr;
  // The label is only what keyring tools display; look-ups go by the attributes.
  const std::string label = "Brevantix " + key;
  // The attributes are name and value pairs ended by a null pointer, without which libsecret would
  // read past the arguments. An item with the same pair is replaced.
  const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                 nullptr, &error, "application", application_.c_str(), "key",
                                                 key.c_str(), nullptr);
  if (ok && !error) return true;
  Tell(why, Reason(error));
  if (error) g_error_free(error);
  return false;
}

std::optional<std::string> LibsecretStore::Lookup(const std::string& key, std::string* why) {
  if (std::string notReady = NotReady(); !notReady.empty()) {
    Tell(why, notReady);
    return std::nullopt;
  }
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "application", application_.c_str(), "key",
                                             key.c_str(), nullptr);
  // The error must be looked at before the result, since a failed look-up also returns null.
  if (error) {
    Tell(why, Reason(error));
    g_error_free(error);
    if (found) secret_password_free(found);
    return std::nullopt;
  }
  // No result and no error means that nothing is stored under this key, which is kept apart from a
  // keyring failure.
  if (!found) {
    Tell(why, "");
    return std::nullopt;
  }
  // The value is copied before the free, which invalidates found.
  std::string value = found;
  secret_password_free(found);  // wipes the copy libsecret held
  return value;
}

bool LibsecretStore::Clear(const std::string& key, std::string* why) {
  if (std::string notReady = NotReady(); !notReady.empty()) {
    Tell(why, notReady);
    return false;
  }
  GError* error = nullptr;
  // The return value, which tells whether anything was removed, is left unused: clearing an absent
  // key succeeds, and only error decides.
  secret_password_clear_sync(Schema(), nullptr, &error, "application", application_.c_str(), "key", key.c_str(),
                             nullptr);
  if (!error) return true;
  Tell(why, Reason(error));
  g_error_free(error);
  return false;
}

}  // namespace platform
