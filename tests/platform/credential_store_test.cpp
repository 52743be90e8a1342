/*
 * Runs one sequence of write, read, remove and read against two credential stores and compares the
 * joined answers. The fake in memory must keep and forget the secret, and it must fail like the
 * real one once it is switched off. The Secret Service store is tested without a session bus,
 * where each step has to report that the store is unavailable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/fake/memory_credential_store.h"
#include "platform/linux/secret_service_store.h"
#include "support/temp_dir.h"

namespace kestry::platform {
namespace {

// Every operation of a store, as its answer text ("" for success, the secret for a read).
std::string exercise(CredentialStore& store) {
  std::string answers;
  const auto note = [&](const Status& s) { answers += (s ? "ok" : s.message()) + ";"; };
  note(store.write("kestry-vault", "seed", SecretString(std::string_view("abc"))));
  auto read = store.read("kestry-vault", "seed");
  // A read has three outcomes: an error, success without an entry ("none"), or the secret itself.
  answers += (read ? (*read ? std::string((*read)->view()) : "none") : read.message()) + ";";
  note(store.remove("kestry-vault", "seed"));
  read = store.read("kestry-vault", "seed");
  answers += (read ? (*read ? std::string((*read)->view()) : "none") : read.message()) + ";";
  return answers;
}

TEST(CredentialStore, FakeKeepsEntriesUntilSwitchedOff) {
  fake::MemoryCredentialStore store;
  EXPECT_EQ(exercise(store), "ok;abc;ok;none;");
  store.set_available(false);
  const std::string u = std::string(kCredentialStoreUnavailable) + ";";
  EXPECT_FALSE(store.available());
  EXPECT_EQ(exercise(store), u + u + u + u);
}

TEST(CredentialStore, SecretServiceWithoutASessionBusAnswersUnavailableAtOnce) {
  // The runtime directory is new and empty, so no bus socket can be found there once the address
  // variable is gone.
  test::TempDir runtime;
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  linux::SecretServiceStore store;
  EXPECT_FALSE(linux::session_bus_reachable());
  EXPECT_FALSE(store.available());
  const std::string u = std::string(kCredentialStoreUnavailable) + ";";
  EXPECT_EQ(exercise(store), u + u + u + u);
}

}  // namespace
}  // namespace kestry::platform
