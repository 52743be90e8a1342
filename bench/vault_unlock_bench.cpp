// Unlocking and persisting a vault's 100 MB database, each beside its floor: the unlock (open
// the password envelope while the database's memory is prepared, as the password unlock does,
// then read and decrypt the image, load it into memory, the schema pass) beside one Argon2id
// derivation with the costs the vault writes; the persist (serialise, seal, write, flush,
// rename) beside AES-256-GCM of 100 MB and one flushed write of the result. The workspace made
// for the run is removed at its end. The unlock and the derivation report the CPU time of all
// their threads, which a shared machine's load bends far less than their wall time.
//
//  build/bench/vault_unlock_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/master_key.h"
#include "auth/password_envelope.h"
#include "auth/password_kdf.h"
#include "auth/vault_seams.h"
#include "common/aes_gcm.h"
#include "common/atomic_file.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/vault_load.h"
#include "db/vault_persist.h"
#include "db/vault_setup.h"
#include "support/temp_dir.h"

namespace {

using namespace kestry;
namespace fs = std::filesystem;

constexpr std::size_t kImageBytes = 100u * 1000 * 1000;

class VaultSetUp final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

// A workspace whose `kestry.db` is the sealed image of a 100 MB workspace database (11,800
// pages of 2 KB of text, each with its merge base and its index text), and its password
// envelope; made once for the run.
struct SealedWorkspace {
  std::unique_ptr<test::TempDir> base;
  fs::path root;
  auth::PasswordEnvelope envelope;
};

const SealedWorkspace& sealed_workspace() {
  static std::optional<SealedWorkspace> made;
  if (made) return *made;
  auto folder = std::make_unique<test::TempDir>("kestry-vault-bench");
  const fs::path base = folder->path();
  ::setenv("LOCALAPPDATA", (base / "data").c_str(), 1);
  const fs::path root = base / "ws";
  fs::create_directories(root / ".kestry");
  const fs::path plain_file = base / "plain.db";
  {
    auto conn = db::Connection::open(plain_file.string());
    (void)conn->execute_batch("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;");
    (void)db::ensure_workspace_schema(*conn);
    (void)conn->execute_batch(
        "BEGIN;"
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 11800)"
        " INSERT INTO pages (id, title, content) SELECT 'page' || k, 'page' || k,"
        " hex(randomblob(1000)) FROM n;"
        "COMMIT;");
    // Again, as every load runs it: what it adds to pages (their shadows) is in the image then.
    (void)db::ensure_workspace_schema(*conn);
  }
  auto key = auth::generate_master_key();
  const std::string plain = (*read_file_if_present(plain_file).value()).bytes;
  auto image = db::seal_database_image(key->bytes(), plain);
  (void)write_file_synced(root / ".kestry" / "kestry.db", *image);
  fs::remove(plain_file);
  made.emplace(SealedWorkspace{std::move(folder), root,
                               *auth::seal_password_envelope(*key, "a master password")});
  auth::install_vault_seams();
  db::install_vault_setup(std::make_shared<VaultSetUp>());
  auth::fill_active_master_key(*key);
  return *made;
}

void BM_UnlockAndLoad100MB(benchmark::State& state) {
  const SealedWorkspace& ws = sealed_workspace();
  state.counters["image_MB"] =
      static_cast<double>(fs::file_size(ws.root / ".kestry" / "kestry.db")) / 1e6;
  for (auto _ : state) {
    auto prepared = db::PreparedVaultMemory::start(ws.root.string());
    auto key = auth::open_password_envelope(ws.envelope, "a master password");
    auto loaded = db::load_vault_into_memory(ws.root.string(), SecretBytes(key->bytes()),
                                             std::move(prepared));
    if (!loaded) state.SkipWithError(loaded.message().c_str());
    state.PauseTiming();
    db::drop_vault_holder();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnlockAndLoad100MB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_Persist100MB(benchmark::State& state) {
  const SealedWorkspace& ws = sealed_workspace();
  auto key = auth::open_password_envelope(ws.envelope, "a master password");
  if (auto loaded = db::load_vault_into_memory(ws.root.string(), SecretBytes(key->bytes()));
      !loaded) {
    state.SkipWithError(loaded.message().c_str());
    return;
  }
  for (auto _ : state) {
    if (auto persisted = db::persist_vault_now(); !persisted) {
      state.SkipWithError(persisted.message().c_str());
    }
  }
  db::drop_vault_holder();
}
BENCHMARK(BM_Persist100MB)->Unit(benchmark::kMillisecond);

void BM_DefaultDerivation(benchmark::State& state) {
  const std::vector<std::uint8_t> salt(16, 7);
  for (auto _ : state) {
    auto kek = auth::derive_password_kek("a master password", salt, auth::kDefaultArgon2Params);
    benchmark::DoNotOptimize(kek.ok());
  }
}
BENCHMARK(BM_DefaultDerivation)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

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

// The persist's floor: sealing 100 MB and one flushed write of the sealed bytes.
void BM_SealAndWrite100MB(benchmark::State& state) {
  const SealedWorkspace& ws = sealed_workspace();
  const std::vector<std::uint8_t> key(32, 1);
  const std::string image(kImageBytes, 'x');
  const fs::path target = ws.root / ".kestry" / "floor.bin";
  for (auto _ : state) {
    auto sealed = aes_gcm_encrypt(key, image);
    benchmark::DoNotOptimize(write_file_synced(target, sealed->ciphertext));
  }
  fs::remove(target);
}
BENCHMARK(BM_SealAndWrite100MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
