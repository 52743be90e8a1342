// Model files: verifying a 2 GiB file beside `sha256sum` of the same file, and a 1 GiB download
// from a loopback HTTPS server (transfer hashed as it arrives, flush, rename) beside `curl -o` of
// the same address. Both files are read from the page cache in every run.
//
//   build/bench/model_files_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ai/model_digest.h"
#include "ai/model_download.h"
#include "ai/model_files.h"
#include "ai/model_sources.h"
#include "common/json.h"
#include "common/sha256.h"
#include "config/config_store.h"
#include "support/loopback_https.h"
#include "support/temp_dir.h"

namespace {

using namespace kestry;
namespace fs = std::filesystem;

// The fixed seed gives the same bytes in every process, so digests and timings stay comparable.
// Only whole 8-byte words are filled; a remainder would stay zero, but the sizes used here, 64 MiB
// and 1 GiB, have none.
std::string pseudo_random(std::size_t size) {
  std::string bytes(size, '\0');
  std::mt19937_64 random(11);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  // Four bytes replace four, so the size is unchanged and the content starts with the GGUF magic.
  bytes.replace(0, 4, "GGUF");
  return bytes;
}

test::TempDir& folder() {
  static test::TempDir dir("kestry-model-bench");
  return dir;
}

// The command goes through a shell, which is why callers put paths in single quotes. Only standard
// output is dropped, so error messages still show, and a non-zero exit ends the process.
void run_quietly(const std::string& command) {
  if (std::system((command + " > /dev/null").c_str()) != 0) std::abort();
}

// One 64 MiB block written 32 times makes exactly 2 GiB, the size both hash benchmarks report,
// without holding the whole file in memory. The stream closes when the initializer returns, before
// anyone gets the path.
const fs::path& big_file() {
  static const fs::path path = [] {
    const auto file = folder().path() / "two-gib.gguf";
    const std::string block = pseudo_random(64u << 20);
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 32; ++i)
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return file;
  }();
  return path;
}

void BM_VerifyModelSha256(benchmark::State& state) {
  const auto& file = big_file();
  // The digest comes from one untimed verification that is meant to fail. The 6 skips the marker
  // ", got " and the next 64 characters are the digest in hex, so this line depends on the wording
  // of that message.
  static const std::string expected = [&] {
    std::atomic<bool> cancel{false};
    // The mismatch text names the file's digest.
    const auto text = ai::verify_model_sha256(file, std::string(64, '0'), cancel).message();
    return text.substr(text.find(", got ") + 6, 64);
  }();
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    auto digest = ai::verify_model_sha256(file, expected, cancel);
    if (!digest) state.SkipWithError(digest.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (2ll << 30));
}
BENCHMARK(BM_VerifyModelSha256)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256sum(benchmark::State& state) {
  const auto& file = big_file();
  for (auto _ : state) run_quietly("sha256sum '" + file.string() + "'");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (2ll << 30));
}
// The hashing runs in a child process, whose CPU time is not part of this one's, so only real time
// can be compared. Starting the shell and the tool is included.
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();

// One server and one configured source for both download benchmarks.
struct DownloadSetUp {
  DownloadSetUp() : server({"hub.localhost", "*.hub.localhost"}), model(pseudo_random(1u << 30)) {
    // The handler keeps a pointer to this object and streams the model from its memory, so the
    // object must stay in place while the server runs; download_set_up() holds it as a static.
    server.answer([this](const httplib::Request&, httplib::Response& response) {
      test::LoopbackHttpsServer::stream(response, 200, model, 1u << 20);
    });
    // The port is known only once the server has been constructed, so the address is put together
    // here.
    url = "https://dl.hub.localhost:" + std::to_string(server.port()) + "/toval.gguf";
    // The digest and size are taken from the very bytes the server sends, so they match a complete
    // transfer.
    const Json sources = {
        {"modelHubDomain", "hub.localhost"},
        {"caFile", server.ca_file().string()},
        {"models",
         {{"toval",
           {{"sha256", sha256_hex(model)}, {"downloadUrl", url}, {"sizeBytes", model.size()}}}}}};
    std::ofstream(ai::model_sources_path()) << dump_json(sources);
  }
  test::LoopbackHttpsServer server;
  std::string model;
  std::string url;
};

// Generating and hashing 1 GiB happens on the first call, and both download benchmarks make that
// call before their loops.
DownloadSetUp& download_set_up() {
  static DownloadSetUp set_up;
  return set_up;
}

void BM_ModelDownload(benchmark::State& state) {
  auto& set_up = download_set_up();
  ai::DownloadEnvironment env;
  for (auto _ : state) {
    // The previous iteration's file and recorded checksums are cleared off the clock, so each
    // download starts from the same state. A removal error is put in ec and does not throw.
    state.PauseTiming();
    std::error_code ec;
    fs::remove(ai::models_dir() / "google_gemma-3-4b-it-Q5_K_M.gguf", ec);
    (void)config::update_app_config([](config::AppConfig& c) { c.model_checksums.reset(); });
    state.ResumeTiming();
    auto path = ai::download_model_weights(env, "toval", false);
    if (!path) state.SkipWithError(path.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1ll << 30));
  (void)set_up;
}
BENCHMARK(BM_ModelDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// curl fetches the same address and checks the certificate against the loopback server's own CA
// file. Each pass writes to the same output file.
void BM_CurlOutput(benchmark::State& state) {
  auto& set_up = download_set_up();
  const auto out = folder().path() / "curl.out";
  for (auto _ : state) {
    run_quietly("curl -s --proto =https --cacert '" + set_up.server.ca_file().string() + "' -o '" +
                out.string() + "' '" + set_up.url + "'");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1ll << 30));
}
BENCHMARK(BM_CurlOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The environment variable has to be set before a benchmark runs, so that code looking it up gets
// the temporary folder and not the user's own data. BENCHMARK_MAIN would leave no room for that.
int main(int argc, char** argv) {
  ::setenv("LOCALAPPDATA", (folder().path() / "data").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
