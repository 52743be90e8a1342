#include "auth/password_kdf.h"

#include <argon2.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

#include "platform/huge_page_block.h"

namespace kestry::auth {
namespace {

constexpr std::uint32_t kMaxLanes = 0xFFFFFF;
constexpr std::uint32_t kStoredCostFactor = 16;
// Threads beyond this do not make an unlock faster on the machines we run on; lanes still
// decide the result.
constexpr std::uint32_t kMaxThreads = 4;

std::atomic<std::uint64_t> dummy_runs{0};

// The derivation's memory (64 MiB at the costs we write) in huge pages: first touching it page by
// page was a good part of a derivation's time on a loaded virtual machine, and of the unlock's,
// which fills the vault's memory database beside it. The library wipes the memory before it
// hands it back.
int allocate_blocks(std::uint8_t** memory, std::size_t bytes) {
  *memory = static_cast<std::uint8_t*>(platform::map_huge_page_block(bytes));
  return *memory == nullptr ? ARGON2_MEMORY_ALLOCATION_ERROR : ARGON2_OK;
}
void free_blocks(std::uint8_t* memory, std::size_t bytes) {
  platform::unmap_huge_page_block(memory, bytes);
}

Error invalid_params(std::string_view why) {
  return fail("Invalid Argon2 parameters: " + std::string(why));
}

// The first of Argon2's own refusals of these costs, in the order the derivation checks them.
Status check_minimums(const Argon2Params& p) {
  const std::uint32_t min_memory = 8u * p.p_cost;  // modulo 2^32, as the library computes it
  if (p.m_cost < 8 || p.m_cost < min_memory) return invalid_params("memory cost is too small");
  if (p.t_cost == 0) return invalid_params("time cost is too small");
  if (p.p_cost == 0) return invalid_params("not enough threads");
  if (p.p_cost > kMaxLanes) return invalid_params("too many threads");
  return {};
}

std::string describe_argon2_error(int code) {
  if (code == ARGON2_SALT_TOO_SHORT) return "salt is too short";
  std::string text = argon2_error_message(code);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

Result<SecretBytes> argon2id_with(std::string_view password, std::span<const std::uint8_t> salt,
                                  std::span<const std::uint8_t> secret,
                                  std::span<const std::uint8_t> associated,
                                  const Argon2Params& params, std::size_t out_size) {
  if (auto s = check_minimums(params); !s) return s.error();
  SecretBytes out(out_size);
  // libargon2 takes non-const pointers but only reads its inputs.
  argon2_context ctx{};
  ctx.out = out.data();
  ctx.outlen = static_cast<std::uint32_t>(out.size());
  ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
  ctx.pwdlen = static_cast<std::uint32_t>(password.size());
  ctx.salt = const_cast<std::uint8_t*>(salt.data());
  ctx.saltlen = static_cast<std::uint32_t>(salt.size());
  ctx.secret = const_cast<std::uint8_t*>(secret.data());
  ctx.secretlen = static_cast<std::uint32_t>(secret.size());
  ctx.ad = const_cast<std::uint8_t*>(associated.data());
  ctx.adlen = static_cast<std::uint32_t>(associated.size());
  ctx.t_cost = params.t_cost;
  ctx.m_cost = params.m_cost;
  ctx.lanes = params.p_cost;
  ctx.threads = std::min(params.p_cost, kMaxThreads);
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  ctx.allocate_cbk = allocate_blocks;
  ctx.free_cbk = free_blocks;
  const int code = argon2_ctx(&ctx, Argon2_id);
  if (code != ARGON2_OK) {
    out.clear();
    return fail("Key derivation error: " + describe_argon2_error(code));
  }
  return out;
}

Result<SecretBytes> derive_password_kek(std::string_view password,
                                        std::span<const std::uint8_t> salt,
                                        const Argon2Params& params) {
  if (password.size() > kMaxPasswordBytes) return fail("Password exceeds maximum allowed length");
  return argon2id_with(password, salt, {}, {}, params, 32);
}

Status check_stored_kdf_params(const Argon2Params& p) {
  if (auto s = check_minimums(p); !s) return s;
  const Argon2Params& d = kDefaultArgon2Params;
  if (p.m_cost > d.m_cost * kStoredCostFactor) return invalid_params("memory cost is too large");
  if (p.t_cost > d.t_cost * kStoredCostFactor) return invalid_params("time cost is too large");
  if (p.p_cost > d.p_cost * kStoredCostFactor) return invalid_params("too many lanes");
  return {};
}

void run_dummy_kdf() {
  dummy_runs.fetch_add(1, std::memory_order_relaxed);
  static constexpr std::string_view kPassword = "corvid_blank_pacer_xseed";
  static constexpr std::string_view kSalt = "KKKKKKKKKKKKKKKK";
  const auto salt = std::span(reinterpret_cast<const std::uint8_t*>(kSalt.data()), kSalt.size());
  // The output is a SecretBytes and wipes itself; only the time spent matters.
  (void)derive_password_kek(kPassword, salt, kDefaultArgon2Params);
}

std::uint64_t dummy_kdf_runs_for_tests() { return dummy_runs.load(std::memory_order_relaxed); }

}  // namespace kestry::auth
