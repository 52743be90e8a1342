/*
 * Seals a fixed master key under a password and checks both layers that open it again.
 * open_password_envelope is tested directly with wrong passwords and altered envelopes.
 * attempt_password is tested on top of it with an AuthState, where a refusal counts towards the
 * lockout, a success resets the count, and a running lockout refuses before anything is derived.
 * The dummy-derivation counter shows what each refusal costs, and a threaded test shows that
 * checking the lockout and recording the failure cannot be pulled apart.
 */
#include "auth/password_envelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/manual_clock.h"

namespace kestry::auth {
namespace {

// Cheap costs keep the tests quick; the defaults are covered by the dummy derivation.
constexpr Argon2Params kCheap{64, 1, 4};

MasterKey test_master_key() { return *master_key_from_bytes(std::vector<std::uint8_t>(32, 0x42)); }

// Builds a default record whose password envelope is sealed at the cheap costs. The costs are
// stored in the envelope, so opening it uses the same ones.
WorkspaceMetadata sealed_metadata(std::string_view password) {
  WorkspaceMetadata m = default_vault_metadata();
  m.password_envelope = *seal_password_envelope(test_master_key(), password, kCheap);
  return m;
}

TEST(PasswordEnvelope, OpensWithItsPasswordOnly) {
  const PasswordEnvelope envelope = *sealed_metadata("hunter2").password_envelope;
  // Hex doubles the byte counts: a 16-byte salt gives 32 digits, a 12-byte nonce 24, and the
  // 32-byte key with its 16-byte tag 96.
  EXPECT_EQ(envelope.salt_hex.size(), 32u);
  EXPECT_EQ(envelope.nonce_hex.size(), 24u);
  EXPECT_EQ(envelope.ciphertext_hex.size(), 96u);
  auto opened = open_password_envelope(envelope, "hunter2");
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_TRUE(constant_time_equal(opened->bytes(), test_master_key().bytes()));
  EXPECT_EQ(open_password_envelope(envelope, "hunter3").message(),
            "Decryption failed: incorrect credential or corrupted ciphertext");
}

TEST(PasswordEnvelope, TamperedEnvelopesGiveErrors) {
  const PasswordEnvelope good = *sealed_metadata("pw").password_envelope;
  // Swaps one digit for another valid one, so the text still decodes and the refusal has to come
  // from the cryptography, not from the hex reader.
  const auto flip = [](std::string hex, std::size_t at) {
    hex[at] = hex[at] == '0' ? '1' : '0';
    return hex;
  };
  std::vector<std::pair<std::string, PasswordEnvelope>> cases;
  // Each change works on its own copy of good, so the damage of one case does not reach the next.
  const auto add = [&](std::string what, auto change) {
    PasswordEnvelope e = good;
    change(e);
    cases.emplace_back(std::move(what), std::move(e));
  };
  add("salt bit", [&](PasswordEnvelope& e) { e.salt_hex = flip(e.salt_hex, 0); });
  add("nonce bit", [&](PasswordEnvelope& e) { e.nonce_hex = flip(e.nonce_hex, 5); });
  add("ciphertext bit", [&](PasswordEnvelope& e) { e.ciphertext_hex = flip(e.ciphertext_hex, 3); });
  // Digit 95 is the last of 96 and lies in the tag, which follows the ciphertext; digit 3 above
  // lies in the encrypted key.
  add("tag bit", [&](PasswordEnvelope& e) { e.ciphertext_hex = flip(e.ciphertext_hex, 95); });
  // Keeps 64 digits, or 32 bytes: as long as the bare key, with no room left for the 16-byte tag.
  add("cut tag", [](PasswordEnvelope& e) { e.ciphertext_hex.resize(64); });
  add("empty ciphertext", [](PasswordEnvelope& e) { e.ciphertext_hex.clear(); });
  // 22 digits are 11 bytes, one short of the nonce length. The text is valid hex, so the length
  // has to be checked apart from the decoding.
  add("short nonce", [](PasswordEnvelope& e) { e.nonce_hex.resize(22); });
  add("odd salt", [](PasswordEnvelope& e) { e.salt_hex.pop_back(); });
  // 14 digits decode to 7 bytes, which Argon2 refuses as too short a salt.
  add("short salt", [](PasswordEnvelope& e) { e.salt_hex.resize(14); });
  add("not hex", [](PasswordEnvelope& e) { e.nonce_hex[0] = 'z'; });
  // The envelope was sealed with a time cost of 1. A cost of 2 is valid in itself but derives
  // another key, so the tag does not match.
  add("other costs", [](PasswordEnvelope& e) { e.kdf_params.t_cost = 2; });
  // Memory cost is counted in KiB, so this asks for about 4 TiB and must come back as an error.
  add("huge memory", [](PasswordEnvelope& e) { e.kdf_params.m_cost = 0xFFFFFFFF; });
  add("no lanes", [](PasswordEnvelope& e) { e.kdf_params.p_cost = 0; });
  for (const auto& [what, envelope] : cases) {
    const auto opened = open_password_envelope(envelope, "pw");
    EXPECT_FALSE(opened) << what;
  }
}

TEST(PasswordAttempt, CountsEveryKindOfRefusalAndResetsOnSuccess) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  const WorkspaceMetadata vault = sealed_metadata("right");
  WorkspaceMetadata planted = vault;
  planted.password_envelope->kdf_params.m_cost = 64u * 1024 * 1024;  // 64 GiB
  // Three different reasons for refusal, a wrong password, a blank one and a missing record, share
  // one message, so the answer does not tell which applied. Each counts as a failure, leaving the
  // count at three.
  const std::vector<std::pair<std::string, std::optional<WorkspaceMetadata>>> refusals = {
      {"wrong", vault}, {"   ", vault}, {"right", std::nullopt}};
  for (const auto& [password, metadata] : refusals) {
    const auto answer = attempt_password(auth, SecretString(password), metadata);
    EXPECT_EQ(answer.message(), "Incorrect master password") << password;
  }
  // Planted costs are refused, and count: this is the fourth failure.
  EXPECT_EQ(attempt_password(auth, SecretString(std::string_view("right")), planted).message(),
            "Too many failed attempts. Kestry is locked for 30s.");
  clock.advance(30);
  // The envelope was sealed with "right", so this opens only because the blanks around the
  // password are trimmed. Success also puts the count of four back to zero.
  const auto answer = attempt_password(auth, SecretString(std::string_view("  right  ")), vault);
  ASSERT_TRUE(answer) << answer.message();
  EXPECT_EQ(auth.lockout_status(), (LockoutStatus{0, 0}));
}

TEST(PasswordAttempt, ALockoutRefusesWithoutCounting) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  const WorkspaceMetadata vault = sealed_metadata("right");
  // Three recorded failures stay just below the threshold, so the next wrong attempt is still
  // checked and then starts the lockout.
  for (int i = 0; i < 3; ++i) (void)auth.record_failed_attempt();
  EXPECT_EQ(attempt_password(auth, SecretString(std::string_view("wrong")), vault).message(),
            "Too many failed attempts. Kestry is locked for 30s.");
  clock.advance(10);
  // Even the right password is refused while the lockout runs. 10 of the 30 seconds have passed,
  // so 20 are named, and the count stays at four.
  EXPECT_EQ(attempt_password(auth, SecretString(std::string_view("right")), vault).message(),
            "Kestry is temporarily locked. Please wait 20 seconds.");
  EXPECT_EQ(auth.lockout_status().failed_attempts, 4u);
}

TEST(PasswordAttempt, EveryRefusalIsPaidForWithDerivations) {
  using enum WrongPasswordCost;
  const WorkspaceMetadata vault = sealed_metadata("right");
  WorkspaceMetadata damaged = vault;
  // Text that is not hex fails before any key can be derived, so this refusal has to be paid for
  // with a dummy derivation.
  damaged.password_envelope->salt_hex = "zz";
  struct Case {
    std::string what;
    std::string password;
    std::optional<WorkspaceMetadata> metadata;
    WrongPasswordCost cost;
    std::uint64_t dummies;
    bool opens = false;
  };
  // A wrong password has paid for its real derivation; the step verification adds a dummy one.
  // Every refusal before a real derivation pays exactly one dummy, whatever the cost asked.
  const Case cases[] = {
      {"wrong, unlock", "wrong", vault, one_derivation, 0},
      {"wrong, step", "wrong", vault, two_derivations, 1},
      {"blank, step", " \t ", vault, two_derivations, 1},
      {"too long, step", std::string(1025, 'x'), vault, two_derivations, 1},
      {"no record, step", "right", std::nullopt, two_derivations, 1},
      {"damaged envelope, step", "right", damaged, two_derivations, 1},
      {"right, step", " right ", vault, two_derivations, 0, true},
  };
  for (const Case& c : cases) {
    // Every case gets its own AuthState. With a shared one, the failures would add up to a lockout
    // and later cases would be refused without being checked.
    kestry::test::ManualClock clock;
    AuthState auth(clock);
    // The dummy counter is not tied to an AuthState and keeps growing, so only the difference
    // across one attempt says anything.
    const std::uint64_t before = dummy_kdf_runs_for_tests();
    const auto answer = attempt_password(auth, SecretString(c.password), c.metadata,
                                         kIncorrectPasswordMessage, c.cost);
    EXPECT_EQ(dummy_kdf_runs_for_tests() - before, c.dummies) << c.what;
    EXPECT_EQ(static_cast<bool>(answer), c.opens) << c.what;
    EXPECT_EQ(auth.lockout_status().failed_attempts, c.opens ? 0u : 1u) << c.what;
  }

  // During a lock-out the attempt is refused unheard: nothing is derived.
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  for (int i = 0; i < 4; ++i) (void)auth.record_failed_attempt();
  const std::uint64_t before = dummy_kdf_runs_for_tests();
  EXPECT_EQ(attempt_password(auth, SecretString(std::string_view("wrong")), vault,
                             kIncorrectPasswordMessage, two_derivations)
                .message(),
            "Kestry is temporarily locked. Please wait 30 seconds.");
  EXPECT_EQ(dummy_kdf_runs_for_tests(), before);
}

TEST(PasswordAttempt, ConcurrentAttemptsCannotAllPassTheLockoutCheck) {
  kestry::test::ManualClock clock;
  AuthState auth(clock);
  const WorkspaceMetadata vault = sealed_metadata("right");
  constexpr int kThreads = 8;
  // The threads share this counter, so it must be atomic; it is read only after all of them have
  // been joined.
  std::atomic<int> checked_passwords{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      const auto answer = attempt_password(auth, SecretString(std::string_view("wrong")), vault);
      // rfind with position 0 tests for a prefix. The attempt that starts the lockout answers "Too
      // many failed attempts", so it counts as checked; those refused by the running lockout do
      // not.
      if (answer.message().rfind("Kestry is temporarily locked", 0) != 0) ++checked_passwords;
    });
  }
  for (auto& t : threads) t.join();
  // The fourth failure starts the lock-out; every attempt after it is refused unheard.
  EXPECT_EQ(checked_passwords.load(), 4);
  // If the check and the recording could interleave, several of the eight threads would pass the
  // check at once and the count would go beyond four.
  EXPECT_EQ(auth.lockout_status().failed_attempts, 4u);
}

}  // namespace
}  // namespace kestry::auth
