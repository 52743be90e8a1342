// Appending 100,000 small operations to a device's op-log, plain and sealed, recording them
// whole (database rows and frame) on a workspace database, and replaying another device's
// 100,000 into one; items per second is operations per second.
//
//   build/bench/oplog_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "db/master_key_cell.h"
#include "db/vault_setup.h"
#include "db/workspace_db.h"
#include "page_text.h"
#include "sync/local_op_recorder.h"
#include "sync/oplog_appender.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync/oplog_replay.h"
#include "sync/hlc.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

constexpr int kOperations = 100'000;

class SetUpVault final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

class FixedKey final : public db::MasterKeyCell {
 public:
  std::optional<SecretBytes> active_key() override { return SecretBytes(std::span(key_)); }

 private:
  std::array<std::uint8_t, 32> key_{7};
};

// A new workspace folder for each run, so that every run starts from an empty file.
fs::path fresh_workspace() {
  static int runs = 0;
  const fs::path root = fs::temp_directory_path() / ("kestry-bench-" + std::to_string(::getpid())) /
                        ("ws" + std::to_string(runs++));
  fs::create_directories(root / ".kestry");
  return root;
}

db::UpsertTaskOp small_op(int i) {
  return db::UpsertTaskOp{
      "task-" + std::to_string(i), "Projects/Plan", "Write the plan", "todo", "high", "2026-12-24"};
}

void append_operations(benchmark::State& state, bool sealed) {
  if (sealed) {
    db::install_vault_setup(std::make_shared<SetUpVault>());
    db::install_master_key_cell(std::make_shared<FixedKey>());
  }
  const std::string root = fresh_workspace().string();
  int i = 0;
  for (auto _ : state) {
    const sync::OpLogEntry entry{"dev_0123456789ab", static_cast<std::uint64_t>(++i),
                                 "018bcfe56800-0002-dev_0123456789ab", small_op(i)};
    if (!sync::append_oplog_entry(root, entry)) state.SkipWithError("append failed");
  }
  state.SetItemsProcessed(state.iterations());
  db::install_vault_setup(nullptr);
  db::install_master_key_cell(nullptr);
}

void BM_AppendPlain(benchmark::State& state) { append_operations(state, false); }
void BM_AppendSealed(benchmark::State& state) { append_operations(state, true); }

// The whole recording in one transaction per thousand operations, as a writer's transaction
// would hold it.
void BM_RecordPlain(benchmark::State& state) {
  const fs::path root = fresh_workspace();
  auto conn = db::open_workspace_db(root.string());
  if (!conn) {
    state.SkipWithError(conn.message().c_str());
    return;
  }
  int i = 0;
  (void)conn->execute("BEGIN IMMEDIATE");
  for (auto _ : state) {
    if (!sync::record_local_change(root.string(), *conn, small_op(++i))) {
      state.SkipWithError("record failed");
    }
    if (i % 1000 == 0) (void)conn->execute_batch("COMMIT; BEGIN IMMEDIATE");
  }
  (void)conn->execute("COMMIT");
  state.SetItemsProcessed(state.iterations());
}

// Another device's 100,000 task writes, replayed into a workspace database: applied, then read
// again whole with no places kept (what every first open would cost without them).
void BM_ReplayApply(benchmark::State& state) {
  const fs::path root = fresh_workspace();
  auto conn = db::open_workspace_db(root.string());
  if (!conn) {
    state.SkipWithError(conn.message().c_str());
    return;
  }
  std::string bytes;
  for (int i = 1; i <= kOperations; ++i) {
    const std::uint64_t seq = static_cast<std::uint64_t>(i);
    bytes += *sync::encode_oplog_frame(
        {"dev_00000000000a", seq, sync::format_hlc({1'000'000 + seq, 0}, "dev_00000000000a"),
         db::UpsertTaskOp{"task-" + std::to_string(i % 1000), "", "Write the plan", "To Do",
                          "High", "2026-12-24"}},
        std::nullopt);
  }
  fs::create_directories(sync::oplog_directory(root));
  std::ofstream(sync::oplog_directory(root) / "dev_00000000000a.oplog", std::ios::binary) << bytes;
  const bool read_again = state.range(0) == 1;
  if (read_again) {
    sync::clear_oplog_read_positions();
    (void)sync::replay_remote_oplogs(root, *conn, std::nullopt, false, db::WriteLockToken::free);
  }
  for (auto _ : state) {
    if (read_again) {
      state.PauseTiming();
      sync::clear_oplog_read_positions();
      (void)conn->execute("DELETE FROM _sync_oplog_offsets");
      state.ResumeTiming();
    }
    const auto report =
        sync::replay_remote_oplogs(root, *conn, std::nullopt, false, db::WriteLockToken::free);
    if (report.ops_applied != (read_again ? 0u : std::uint64_t(kOperations))) {
      state.SkipWithError("unexpected count");
    }
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
  sync::clear_oplog_read_positions();
}

// A pass that meets an entry older than what the database applied replays every page operation
// of every op-log again, in stamp order: `range(0)` note writes of about 2 KB by another device
// over a thousand notes, applied as they came, then one older write of a third device. Past
// the bound on the op-logs' bytes (10,000 writes) the pass applies the one entry alone.
void BM_ReplayInOrder(benchmark::State& state) {
  const int writes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path root = fresh_workspace();
    auto conn = db::open_workspace_db(root.string());
    if (!conn) {
      state.SkipWithError(conn.message().c_str());
      return;
    }
    const auto write = [](const std::string& device, int seq, std::uint64_t time, int note) {
      return *sync::encode_oplog_frame(
          {device, static_cast<std::uint64_t>(seq), sync::format_hlc({time, 0}, device),
           db::UpsertNoteOp{"notes/n-" + std::to_string(note), bench::page_html("<h1>Note</h1>", note, seq),
                            std::nullopt, std::nullopt, std::nullopt, 0}},
          std::nullopt);
    };
    std::string bytes;
    for (int i = 1; i <= writes; ++i) bytes += write("dev_00000000000a", i, 2'000'000 + i, i % 1000);
    fs::create_directories(sync::oplog_directory(root));
    std::ofstream(sync::oplog_directory(root) / "dev_00000000000a.oplog", std::ios::binary) << bytes;
    sync::clear_oplog_read_positions();
    (void)sync::replay_remote_oplogs(root, *conn, std::nullopt, false, db::WriteLockToken::free);
    std::ofstream(sync::oplog_directory(root) / "dev_00000000000b.oplog", std::ios::binary)
        << write("dev_00000000000b", 1, 1'000'000, 7);
    state.SetLabel(std::to_string(bytes.size() / 1'000'000) + " MB of op-logs");
    state.ResumeTiming();
    const auto report =
        sync::replay_remote_oplogs(root, *conn, std::nullopt, false, db::WriteLockToken::free);
    if (report.ops_applied != 1) state.SkipWithError("unexpected count");
  }
  sync::clear_oplog_read_positions();
}

BENCHMARK(BM_ReplayInOrder)->Arg(1'000)->Arg(1'500)->Arg(10'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayApply)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPlain)->Iterations(kOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendSealed)->Iterations(kOperations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordPlain)->Iterations(kOperations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestry

int main(int argc, char** argv) {
  // A data folder of the run's own, set before the configuration is first used.
  const auto base =
      std::filesystem::temp_directory_path() / ("kestry-bench-" + std::to_string(::getpid()));
  ::setenv("LOCALAPPDATA", (base / "data").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  return 0;
}
