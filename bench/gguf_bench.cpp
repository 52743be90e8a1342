// GGUF metadata: the full parse (every key/value pair and tensor descriptor) of the committed
// vocabulary file and of a generated file with 2,000 tensors, beside a plain read() of each.
// Both files are read from the page cache in every run.
//
//   build/bench/gguf_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/gguf_reader.h"
#include "support/file_text.h"
#include "support/gguf_writer.h"
#include "support/temp_dir.h"

namespace {

using namespace kestry;
namespace fs = std::filesystem;

const fs::path kVocab = fs::path(KESTRY_FIXTURES_DIR) / "gguf" / "ggml-vocab-gpt-2.gguf";

// The file is written on the first call and reused after that. The folder is declared before the
// path, so it exists when the path's initializer writes into it.
const fs::path& tensor_file() {
  static test::TempDir dir("kestry-gguf-bench");
  static const fs::path path = [] {
    test::GgufWriter w(3);
    w.pair("general.architecture", test::gguf_string_value("llama"));
    // Ten tensors share a block number, so number 1234 becomes "blk.123.ffn_4.weight" and no name
    // repeats. Offsets advance by 32, and the last, 63,968, stays below the 64,000 passed to
    // data().
    for (int i = 0; i < 2000; ++i)
      w.tensor("blk." + std::to_string(i / 10) + ".ffn_" + std::to_string(i % 10) + ".weight",
               {4096, 4096}, 12, static_cast<uint64_t>(i) * 32);
    w.data(32, 2000 * 32);
    const fs::path file = dir.path() / "tensors.gguf";
    test::write_file_text(file, w.bytes());
    return file;
  }();
  return path;
}

// The file is opened and parsed afresh in every iteration. A failed parse aborts, so an early
// return cannot pass for a fast run.
void parse(benchmark::State& state, const fs::path& path) {
  for (auto _ : state) {
    auto layout = ai::read_gguf_metadata(path);
    if (!layout) std::abort();
    benchmark::DoNotOptimize(layout->metadata_end);
  }
  // The rate counts the whole file, as plain_read does, so the two can be set side by side.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}

// The 1 MiB buffer is allocated once outside the loop, while open and close are timed with the
// reads. Reading goes on until read() returns zero or less.
void plain_read(benchmark::State& state, const fs::path& path) {
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    while (::read(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
}

void BM_ParseVocabulary(benchmark::State& state) { parse(state, kVocab); }
void BM_ReadVocabulary(benchmark::State& state) { plain_read(state, kVocab); }
// The argument is evaluated before parse starts its loop, so generating the file is not timed.
void BM_Parse2000Tensors(benchmark::State& state) { parse(state, tensor_file()); }
void BM_Read2000Tensors(benchmark::State& state) { plain_read(state, tensor_file()); }

BENCHMARK(BM_ParseVocabulary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVocabulary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse2000Tensors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read2000Tensors)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
