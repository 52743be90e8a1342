// The keys the vault keeps in the credential store: the passkey's device seed and envelopes,
// and the master key kept for biometric unlock.
#include <gtest/gtest.h>

#include <string>

#include "auth/biometric_key.h"
#include "auth/hex_text.h"
#include "auth/passkey_key.h"
#include "common/sha256.h"
#include "platform/fake/memory_credential_store.h"
#include "platform/fake/scripted_biometrics.h"

namespace kestry::auth {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the stored device seed straight from the store, past the passkey functions. A failed read
// and a missing entry both give "(none)", so tests switch the store back on before relying on it.
std::string seed_text(platform::CredentialStore& store) {
  auto read = store.read("kestry-vault", "gdu-rlvrght");
  return read && *read ? std::string((*read)->view()) : std::string("(none)");
}

TEST(PasskeyKey, TheWrapKeyHashesIdentifierSaltAndSeedInThatOrder) {
  const std::string seed(32, 's'), salt(16, 'a');
  const SecretBytes key = derive_passkey_wrap_key(bytes(seed), bytes(salt), "kestry.vault");
  // Recomputes the key as one plain SHA-256 over the three parts joined together. Changing the
  // order would make existing envelopes impossible to open.
  EXPECT_EQ(to_hex(key.span()), sha256_hex("kestry.vault" + salt + seed));
  // Salt and seed have different lengths and contents here, so swapping the two arguments must
  // show in the result.
  EXPECT_NE(to_hex(derive_passkey_wrap_key(bytes(salt), bytes(seed), "kestry.vault").span()),
            to_hex(key.span()));
}

TEST(PasskeyKey, OneSeedPerDeviceNamedByItsHash) {
  platform::fake::MemoryCredentialStore store;
  const MasterKey key = *generate_master_key();
  const auto first = enroll_passkey(store, key);
  ASSERT_TRUE(first) << first.message();
  const std::string seed = seed_text(store);
  // The second enrolment finds the stored seed and reuses it. A new seed would cut off the first
  // envelope, which was wrapped with the old one. The salt is fresh each time, so the two
  // envelopes still differ.
  const auto second = enroll_passkey(store, key);
  ASSERT_TRUE(second);
  EXPECT_EQ(seed_text(store), seed);
  EXPECT_EQ(first->credential_id_hex, second->credential_id_hex);
  EXPECT_NE(first->salt_hex, second->salt_hex);
  // The synced envelope never carries the device secret itself.
  const SecretBytes raw = *from_hex(seed);
  // The store holds the seed as hex text, but the credential ID is the hash of the raw bytes,
  // hence the decoding first.
  EXPECT_EQ(*first->credential_id_hex,
            sha256_hex({reinterpret_cast<const char*>(raw.data()), raw.size()}));
  EXPECT_EQ(first->rp_id.size(), 12u);
  auto opened = unlock_with_passkey_key(store, *second);
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_TRUE(constant_time_equal(opened->key.bytes(), key.bytes()));
  // The ID already has the hashed form, so there is nothing to hand back for rewriting.
  EXPECT_FALSE(opened->rewritten_credential_id);
}

TEST(PasskeyKey, AStoreThatCannotBeReadGetsNoNewSeed) {
  platform::fake::MemoryCredentialStore store;
  // An unreadable store must not be taken for one without a seed: writing a new seed then could
  // replace the one that existing envelopes depend on.
  store.set_available(false);
  const auto enrolled = enroll_passkey(store, *generate_master_key());
  EXPECT_EQ(enrolled.message(), std::string("Failed to access OS secure store for Passkey: ") +
                                    platform::kCredentialStoreUnavailable);
  // Switched on again only to look inside and show that the failed enrolment wrote nothing.
  store.set_available(true);
  EXPECT_EQ(seed_text(store), "(none)");
}

TEST(PasskeyKey, EnvelopesThatDoNotOpen) {
  platform::fake::MemoryCredentialStore store;
  const PasskeyEnvelope good = *enroll_passkey(store, *generate_master_key());
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(PasskeyEnvelope&);
    std::string error;
  };
  // Each case breaks one thing and expects the message of the check that catches it. The replaced
  // credential ID is well-formed text of the right length, so only the comparison with this
  // device's seed can refuse it.
  const Case cases[] = {
      {"disabled", [](PasskeyEnvelope& e) { e.enabled = false; },
       "Passkey authentication is not enabled for this workspace"},
      {"odd salt", [](PasskeyEnvelope& e) { e.salt_hex += "0"; },
       "Invalid Passkey salt in metadata: Odd number of digits"},
      {"other seed", [](PasskeyEnvelope& e) { e.credential_id_hex = std::string(64, 'a'); },
       "Passkey credential ID does not match enrolled device credential"},
      {"changed ciphertext", [](PasskeyEnvelope& e) {
         // another hexadecimal digit, so the text still reads and only the tag check refuses it
         e.ciphertext_hex[0] = e.ciphertext_hex[0] == '0' ? '1' : '0';
       },
       "Decryption failed: incorrect credential or corrupted ciphertext"},
  };
  for (const Case& c : cases) {
    // Starts again from the good envelope, since change alters its argument in place.
    PasskeyEnvelope envelope = good;
    c.change(envelope);
    EXPECT_EQ(unlock_with_passkey_key(store, envelope).message(), c.error) << c.name;
  }
  PasskeyEnvelope unnamed = good;
  // The credential ID is optional. Without one there is nothing to compare, and the envelope still
  // opens with the device's seed.
  unnamed.credential_id_hex.reset();
  EXPECT_TRUE(unlock_with_passkey_key(store, unnamed));
  // An older envelope named the seed itself: still opened, and its hashed name handed back.
  PasskeyEnvelope older = good;
  older.credential_id_hex = seed_text(store);
  const auto opened = unlock_with_passkey_key(store, older);
  ASSERT_TRUE(opened) << opened.message();
  // The returned name equals the one a new enrolment writes, so a caller can store it in place of
  // the seed.
  EXPECT_EQ(opened->rewritten_credential_id, good.credential_id_hex);

  // The envelope itself is unchanged; without the device's seed it can no longer be opened.
  remove_passkey_seed(store);
  EXPECT_EQ(unlock_with_passkey_key(store, good).message(),
            "Passkey credential not found on this device");
}

TEST(BiometricKey, AccountNames) {
  // No folder and a blank one both give the shared account name. The three spellings of one path
  // differ in slashes, letter case and trailing slashes, yet must give the same suffix, or a key
  // enrolled under one spelling would not be found under another.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "mek-biometric"},
      {std::string("  "), "mek-biometric"},
      {std::string("C:\\Users\\Ann\\Notes"), "mek-biometric-c34f9a18ae20"},
      {std::string("c:/users/ann/notes/"), "mek-biometric-c34f9a18ae20"},
      {std::string("C:/Users/Ann/Notes//"), "mek-biometric-c34f9a18ae20"},
  };
  for (const auto& [folder, account] : cases) {
    EXPECT_EQ(biometric_account_name(folder), account) << folder.value_or("(none)");
  }
}

TEST(BiometricKey, StoredTextsAndTheSharedEntry) {
  platform::fake::MemoryCredentialStore store;
  platform::fake::ScriptedBiometrics verifier;
  std::ostringstream log;
  const MasterKey mine = *generate_master_key();
  // The scripted verifier has not been made available yet, so enrolment is refused.
  EXPECT_EQ(enroll_biometric_key(verifier, store, mine, "mek-biometric-a", log).message(),
            "Platform biometrics are not configured or available on this machine");
  verifier.set_available(true);
  ASSERT_TRUE(enroll_biometric_key(verifier, store, mine, "mek-biometric-a", log));
  auto read = unlock_with_biometric_key(verifier, store, "mek-biometric-a", log);
  ASSERT_TRUE(read) << read.message();
  EXPECT_TRUE(constant_time_equal(read->key.bytes(), mine.bytes()));
  // The key came from the account asked for, not from the entry that workspaces share.
  EXPECT_FALSE(read->from_shared_entry);

  // Blanks around the text are tolerated. 63 digits fail as hex; 62 digits decode cleanly to 31
  // bytes and fail the key length check instead.
  const std::pair<std::string, std::string> texts[] = {
      {"  " + to_hex(mine.bytes()) + "\n", ""},
      {std::string(63, 'a'), "Corrupted key material in secure store: Odd number of digits"},
      {std::string(62, 'a'), "Invalid Master Encryption Key length"},
  };
  for (const auto& [text, error] : texts) {
    // Writes to the store directly, because enrolment would only ever put a well-formed key there.
    ASSERT_TRUE(store.write("kestry-vault", "mek-biometric-b", SecretString(text)));
    auto got = unlock_with_biometric_key(verifier, store, "mek-biometric-b", log);
    EXPECT_EQ(got ? "" : got.message(), error) << text;
  }

  // Another workspace's key in the shared entry: read as such, and not removed with this one.
  const MasterKey other = *generate_master_key();
  ASSERT_TRUE(enroll_biometric_key(verifier, store, other, "mek-biometric", log));
  // This account has no entry, so the lookup falls back to the shared one. The flag tells the
  // caller that the key may belong to another workspace.
  auto shared = unlock_with_biometric_key(verifier, store, "mek-biometric-missing", log);
  ASSERT_TRUE(shared) << shared.message();
  EXPECT_TRUE(shared->from_shared_entry);
  // Removal is given the workspace's own key. The shared entry holds a different one, so only the
  // account's entry goes.
  remove_biometric_key(store, "mek-biometric-a", mine.copy(), log);
  EXPECT_FALSE(*store.read("kestry-vault", "mek-biometric-a"));
  EXPECT_TRUE(*store.read("kestry-vault", "mek-biometric"));
  // Nothing was stored under this account, but the key passed in matches the shared entry, so now
  // that entry is removed.
  remove_biometric_key(store, "mek-biometric-c", other.copy(), log);
  EXPECT_FALSE(*store.read("kestry-vault", "mek-biometric"));
}

}  // namespace
}  // namespace kestry::auth
