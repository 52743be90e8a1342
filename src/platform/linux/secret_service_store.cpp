/*
 * Keeps secrets in the desktop's Secret Service through libsecret's blocking calls. Whether the
 * service answers is learned once per store: the first call of available with a bus starts a probe
 * thread, which leaves its verdict in an atomic that later calls read. Reading, writing and
 * removing first ask unusable, which refuses them without a bus or after a failed probe, and then
 * name the item by its service and account.
 */
#include "platform/linux/secret_service_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace kestry::platform::linux {
namespace {

const SecretSchema* credential_schema() {
  static const SecretSchema schema = [] {
    // The zeroed struct leaves a null name after the two attributes, which is how libsecret finds
    // the end of the list.
    SecretSchema s{};
    s.name = "org.kestry.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// Takes ownership of error, which may be null. The action completes "could not", so callers pass
// "be read" or "remove an entry".
Error store_error(const char* action, GError* error) {
  std::unique_ptr<GError, ErrorFree> owned(error);
  return fail(std::string("The system credential store could not ") + action + ": " +
              (error ? error->message : "unknown error"));
}

bool probe_secret_service() {
  GError* error = nullptr;
  // This call can block, so it runs on the probe's own thread. The service object is released at
  // once; it matters only that one was obtained.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!service) return false;
  g_object_unref(service);
  return true;
}

}  // namespace

bool session_bus_reachable() {
  // A non-empty address is enough here; it is not tried out.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat info {};
  const std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

SecretServiceStore::SecretServiceStore()
    : probe_(std::make_shared<std::atomic<int>>(not_started)) {}

bool SecretServiceStore::available() {
  if (!session_bus_reachable()) return false;
  int expected = not_started;
  // The exchange lets one caller alone move not_started to running, so threads asking at the same
  // time start a single probe. The verdict is final for this store: nothing sets the state back.
  if (probe_->compare_exchange_strong(expected, running)) {
    std::thread([probe = probe_] {
      probe->store(probe_secret_service() ? present : absent);
    }).detach();
    return false;
  }
  return probe_->load() == present;
}

// A probe that is still running or was never started does not count as unusable, so a read without
// an earlier call of available goes straight to libsecret.
bool SecretServiceStore::unusable() { return !session_bus_reachable() || probe_->load() == absent; }

Result<std::optional<SecretString>> SecretServiceStore::read(const std::string& service,
                                                             const std::string& account) {
  if (unusable()) return fail(kCredentialStoreUnavailable);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(credential_schema(), nullptr, &error, "service",
                                              service.c_str(), "account", account.c_str(), nullptr);
  // The error has to be checked first: a null secret without an error means there is no such item,
  // which is an empty result and not a failure.
  if (error) return store_error("be read", error);
  if (!secret) return std::optional<SecretString>();
  std::optional<SecretString> out{SecretString{std::string_view(secret)}};
  secret_password_free(secret);  // libsecret wipes it before freeing
  return out;
}

Status SecretServiceStore::write(const std::string& service, const std::string& account,
                                 const SecretString& secret) {
  if (unusable()) return fail(kCredentialStoreUnavailable);
  // libsecret takes a NUL-terminated text; the copy is wiped as it goes.
  std::string text;
  // Room for the text and its NUL is reserved up front, since growing the string would leave a
  // stray copy of the secret in freed memory.
  text.reserve(secret.size() + 1);
  text.append(secret.view());
  text.push_back('\0');
  const SecretString terminated(std::move(text));
  const std::string label = "Kestry " + service + " " + account;
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(
      credential_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), terminated.view().data(),
      nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
  if (error || !stored) return store_error("be written", error);
  return {};
}

Status SecretServiceStore::remove(const std::string& service, const std::string& account) {
  if (unusable()) return fail(kCredentialStoreUnavailable);
  GError* error = nullptr;
  // The returned flag is not used: removing an entry that does not exist succeeds.
  secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service.c_str(),
                             "account", account.c_str(), nullptr);
  if (error) return store_error("remove an entry", error);
  return {};
}

}  // namespace kestry::platform::linux
