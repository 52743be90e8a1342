/*
 * Checks the vault's building blocks from the bottom up: Argon2id key derivation, AES-GCM, the
 * master key type with its process-wide slot, and hex text. Published or tool-made vectors pin the
 * results, so a change that merely agrees with itself would still fail. The other tests fix the
 * limits, the refusal messages and, where several inputs are wrong at once, which one is reported.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "auth/hex_text.h"
#include "auth/master_key.h"
#include "auth/password_envelope.h"
#include "auth/password_kdf.h"
#include "common/aes_gcm.h"

namespace kestry::auth {
namespace {

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t b) {
  return std::vector<std::uint8_t>(n, b);
}

// Views the characters without copying, so the text must outlive the span; the literals used here
// do.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Gives the error message in place of the digits, so a failed derivation shows its reason in the
// test output.
std::string hex_of(const Result<SecretBytes>& r) { return r ? to_hex(r->span()) : r.message(); }

TEST(Argon2id, Rfc9106VectorWithSecretAndAssociatedData) {
  // This vector also needs a secret and associated data, which derive_password_kek has no
  // parameters for, so it goes through argon2id_with.
  const std::string password(32, '\x01');
  const auto out = argon2id_with(password, filled(16, 0x02), filled(8, 0x03), filled(12, 0x04),
                                 Argon2Params{32, 3, 4}, 32);
  EXPECT_EQ(hex_of(out), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2id, VectorOfTheArgon2Command) {
  // echo -n "correct horse battery" | argon2 kestrysalt012345 -id -m 6 -t 2 -p 4 -l 32 -r
  const auto out =
      derive_password_kek("correct horse battery", bytes_of("kestrysalt012345"), {64, 2, 4});
  // The tool's -m option is a power of two: -m 6 means 2^6 = 64 KiB, the first cost passed above.
  EXPECT_EQ(hex_of(out), "a69e58de923db58aefa809ac238898b255c219eab87fdd1a459486e0e570a8e2");
}

TEST(Argon2id, RefusalsComeInTheirOrder) {
  const auto salt = filled(16, 7);
  struct Case {
    std::size_t password_size;
    std::size_t salt_size;
    Argon2Params params;
    std::string expected;  // empty: derived
  };
  // The rows with several faults fix the order: 1025 characters are refused before the zero costs
  // are looked at, and a zero time cost is named before zero threads. Argon2 needs 8 KiB for each
  // lane, so with 4 lanes 32 passes and 31 does not. 16777216 is 2^24, one more than the lanes it
  // allows.
  const std::vector<Case> cases = {
      {1024, 16, {32, 1, 4}, ""},
      {1025, 16, {0, 0, 0}, "Password exceeds maximum allowed length"},
      {8, 16, {32, 1, 4}, ""},
      {8, 16, {31, 1, 4}, "Invalid Argon2 parameters: memory cost is too small"},
      {8, 16, {8, 0, 0}, "Invalid Argon2 parameters: time cost is too small"},
      {8, 16, {8, 1, 0}, "Invalid Argon2 parameters: not enough threads"},
      {8, 16, {0xFFFFFFFF, 1, 16777216}, "Invalid Argon2 parameters: too many threads"},
      {8, 7, {32, 1, 4}, "Key derivation error: salt is too short"},
  };
  for (const Case& c : cases) {
    const auto out = derive_password_kek(std::string(c.password_size, 'p'),
                                         std::span(salt).first(c.salt_size), c.params);
    EXPECT_EQ(out ? "" : out.message(), c.expected) << c.password_size << " " << c.params.m_cost;
  }
}

TEST(Argon2id, EveryInputChangesTheKey) {
  const auto base = hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalt"), {32, 1, 4}));
  // The same inputs must give the same key again; without this, the differences below would prove
  // nothing.
  EXPECT_EQ(hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalt"), {32, 1, 4})), base);
  EXPECT_NE(hex_of(derive_password_kek("pX", bytes_of("saltsaltsaltsalt"), {32, 1, 4})), base);
  EXPECT_NE(hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalX"), {32, 1, 4})), base);
  // Argon2 rounds memory down to a multiple of four blocks per lane, so with 4 lanes both 32 and
  // 40 fill 32 blocks. The keys still differ because the requested cost is itself hashed in.
  EXPECT_NE(hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalt"), {40, 1, 4})), base);
  EXPECT_NE(hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalt"), {32, 2, 4})), base);
  EXPECT_NE(hex_of(derive_password_kek("pw", bytes_of("saltsaltsaltsalt"), {32, 1, 2})), base);
}

TEST(StoredKdfCosts, BoundedBySixteenTimesOursAndArgonsMinimums) {
  struct Case {
    Argon2Params params;
    std::string expected;
  };
  // The limits 1048576, 48 and 64 are sixteen times 65536, 3 and 4. Each is accepted when met
  // exactly and refused at one more. The row with two huge values shows that memory is judged
  // before time.
  const std::vector<Case> cases = {
      {kDefaultArgon2Params, ""},
      {{1048576, 48, 64}, ""},
      {{1048577, 3, 4}, "Invalid Argon2 parameters: memory cost is too large"},
      {{65536, 49, 4}, "Invalid Argon2 parameters: time cost is too large"},
      {{65536, 3, 65}, "Invalid Argon2 parameters: too many lanes"},
      {{0xFFFFFFFF, 0xFFFFFFFF, 4}, "Invalid Argon2 parameters: memory cost is too large"},
      {{31, 3, 4}, "Invalid Argon2 parameters: memory cost is too small"},
      {{65536, 0, 4}, "Invalid Argon2 parameters: time cost is too small"},
      {{65536, 3, 0}, "Invalid Argon2 parameters: not enough threads"},
  };
  for (const Case& c : cases) {
    const Status s = check_stored_kdf_params(c.params);
    EXPECT_EQ(s ? "" : s.message(), c.expected)
        << c.params.m_cost << "/" << c.params.t_cost << "/" << c.params.p_cost;
  }
}

TEST(AesGcm, KnownAnswerWithZeroKeyAndNonce) {
  // AES-256 with a zero key and a zero 96-bit nonce over one zero block (McGrew and Viega,
  // test case 14).
  const auto key = filled(32, 0);
  const AesGcmNonce nonce{};
  const auto sealed = aes_gcm_encrypt_with(key, nonce, {}, std::string(16, '\0'));
  ASSERT_TRUE(sealed);
  EXPECT_EQ(to_hex(bytes_of(*sealed)),
            "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
  const auto opened = aes_gcm_decrypt(key, *sealed, nonce);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), 16u);
}

TEST(MasterKey, OnlyThirtyTwoBytesMakeAKey) {
  // Tries the lengths on both sides of 32, and no bytes at all; only 32 gives a key.
  for (const std::size_t n : {31u, 32u, 33u, 0u}) {
    const auto key = master_key_from_bytes(filled(n, 1));
    EXPECT_EQ(key ? "" : key.message(), n == 32 ? "" : "Invalid Master Encryption Key length");
  }
}

TEST(MasterKey, DecryptingAnythingButAKeyFails) {
  const auto kek = filled(32, 9);
  // 31 bytes encrypt and authenticate without trouble, so the error below comes from the length
  // check made after decryption.
  const auto sealed = aes_gcm_encrypt(kek, std::string(31, 'k'));
  ASSERT_TRUE(sealed);
  EXPECT_EQ(decrypt_master_key(kek, sealed->ciphertext, sealed->nonce).message(),
            "Invalid Master Encryption Key length");
  // With another key the tag check fails first, so the length of the plaintext is never reported.
  const auto wrong = filled(32, 8);
  EXPECT_EQ(decrypt_master_key(wrong, sealed->ciphertext, sealed->nonce).message(),
            "Decryption failed: incorrect credential or corrupted ciphertext");
}

TEST(MasterKey, ActiveSlotHandsOutCopies) {
  auto key = master_key_from_bytes(filled(32, 3));
  ASSERT_TRUE(key);
  fill_active_master_key(*key);
  auto copy = get_active_master_key();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(constant_time_equal(copy->bytes(), key->bytes()));
  // The copy was taken before the slot is emptied and does not refill it; the next read finds
  // nothing.
  empty_active_master_key();
  EXPECT_FALSE(get_active_master_key());
}

TEST(Hex, DecodingRefusesDamage) {
  // Upper-case digits are read, but written back in lower case.
  EXPECT_EQ(hex_of(from_hex("00aBff")), "00abff");
  // Three digits are reported for their odd number. "0g" has an even number, so there the bad
  // character is named, with its position counted from zero.
  EXPECT_EQ(from_hex("abc").message(), "Odd number of digits");
  EXPECT_EQ(from_hex("0g").message(), "Invalid character 'g' at position 1");
}

}  // namespace
}  // namespace kestry::auth
