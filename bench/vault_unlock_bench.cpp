// The floor of an unlock: one Argon2id derivation with the costs the vault writes, the opening
// of a password envelope (derivation and unwrap), and AES-256-GCM over a 100 MB image.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "auth/master_key.h"
#include "auth/password_envelope.h"
#include "auth/password_kdf.h"
#include "common/aes_gcm.h"

namespace {

using namespace kestry;

void BM_DefaultDerivation(benchmark::State& state) {
  const std::vector<std::uint8_t> salt(16, 7);
  for (auto _ : state) {
    auto kek = auth::derive_password_kek("a master password", salt, auth::kDefaultArgon2Params);
    benchmark::DoNotOptimize(kek.ok());
  }
}
BENCHMARK(BM_DefaultDerivation)->Unit(benchmark::kMillisecond);

void BM_OpenPasswordEnvelope(benchmark::State& state) {
  const auto key = auth::generate_master_key();
  const auto envelope = auth::seal_password_envelope(*key, "a master password");
  for (auto _ : state) {
    auto opened = auth::open_password_envelope(*envelope, "a master password");
    benchmark::DoNotOptimize(opened.ok());
  }
}
BENCHMARK(BM_OpenPasswordEnvelope)->Unit(benchmark::kMillisecond);

void BM_SealAndOpen100MB(benchmark::State& state) {
  const std::vector<std::uint8_t> key(32, 1);
  const std::string image(100u * 1000 * 1000, 'x');
  for (auto _ : state) {
    auto sealed = aes_gcm_encrypt(key, image);
    auto opened = aes_gcm_decrypt(key, sealed->ciphertext, sealed->nonce);
    benchmark::DoNotOptimize(opened.ok());
  }
}
BENCHMARK(BM_SealAndOpen100MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
