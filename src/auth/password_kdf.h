// Argon2id (version 0x13, 32-byte output) as the vault derives key-encryption keys from the
// master password, with four lanes through libargon2.
//
// Costs come from the password envelope, which travels with the synced workspace folder: a
// stored cost is accepted only up to 16 times what this program writes (`kDefaultArgon2Params`),
// so that a planted envelope cannot make an unlock run for hours or exhaust memory.
//
// Thread-safety: pure functions; any number may run at once.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/json_record.h"
#include "common/result.h"
#include "common/secret.h"

namespace kestry::auth {

struct Argon2Params {
  std::uint32_t m_cost = 65536;  // memory in KiB
  std::uint32_t t_cost = 3;      // passes
  std::uint32_t p_cost = 4;      // lanes
  bool operator==(const Argon2Params&) const = default;
  static const json::RecordReader<Argon2Params>& json_reader();
};

// The costs that set-up and password change write, and that the dummy derivation runs with.
inline constexpr Argon2Params kDefaultArgon2Params{};

// Longest password the derivation accepts, in bytes.
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// The key-encryption key from `password` (in the form to derive) and `salt`. Fails with
// "Password exceeds maximum allowed length" or "Invalid Argon2 parameters: <why>" before any
// work, or "Key derivation error: <why>" (a salt under 8 bytes).
Result<SecretBytes> derive_password_kek(std::string_view password,
                                        std::span<const std::uint8_t> salt,
                                        const Argon2Params& params);

// Stored costs this program is willing to run: Argon2's minimums and at most 16 times its own
// (memory 1,048,576 KiB, 48 passes, 64 lanes). Fails with "Invalid Argon2 parameters: <why>".
Status check_stored_kdf_params(const Argon2Params& params);

// One derivation with the default costs on a fixed input, its output wiped: a refused attempt
// costs what a real one does.
void run_dummy_kdf();

// How many dummy derivations this process has run, so that a test can see a refusal paid for
// without timing it.
std::uint64_t dummy_kdf_runs_for_tests();

// Argon2id with a secret and associated data as well (RFC 9106 section 3.1), `out_size` bytes.
Result<SecretBytes> argon2id_with(std::string_view password, std::span<const std::uint8_t> salt,
                                  std::span<const std::uint8_t> secret,
                                  std::span<const std::uint8_t> associated,
                                  const Argon2Params& params, std::size_t out_size);

}  // namespace kestry::auth
