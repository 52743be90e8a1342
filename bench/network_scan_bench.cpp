// One network-isolation scan of a process holding 1,000 sockets of its own (400 bound UDP
// sockets, 200 TCP listeners and 200 loopback connections, both ends), beside reading the four
// socket tables raw. The budget is under 2 ms a scan. Runs in a network namespace of its own
// when one can be made, so the tables hold this process's sockets only.
//
//   build/bench/network_scan_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/network_security.h"
#include "platform/linux/proc_file_reader.h"
#include "platform/linux/proc_network_inventory.h"
#include "support/loopback_sockets.h"
#include "support/private_network.h"

namespace kestry {
namespace {

std::vector<UniqueFd>& open_sockets() {
  static std::vector<UniqueFd> sockets = [] {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 4096));
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<UniqueFd> held;
    for (int i = 0; i < 400; ++i) held.push_back(std::move(test::bind_loopback(SOCK_DGRAM)->fd));
    for (int i = 0; i < 200; ++i) {
      auto listener = test::bind_loopback(SOCK_STREAM, false, 4);
      held.push_back(test::connect_loopback(listener->port));
      held.emplace_back(::accept4(listener->fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
      held.push_back(std::move(listener->fd));
    }
    return held;
  }();
  return sockets;
}

void BM_Scan(benchmark::State& state) {
  open_sockets();
  platform::linux::ProcNetworkInventory inventory;
  uint64_t total = 0;
  for (auto _ : state) {
    auto status = net::scan_network_security(inventory, false, 0);
    total = status.total_sockets_count;
    benchmark::DoNotOptimize(status);
  }
  state.counters["sockets"] = static_cast<double>(total);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMicrosecond);

// The tables as the scan reads them (the same reader, a fresh one a scan), without parsing.
void BM_ReadFourTablesRaw(benchmark::State& state) {
  open_sockets();
  static constexpr const char* kTables[] = {"/proc/self/net/tcp", "/proc/self/net/tcp6",
                                            "/proc/self/net/udp", "/proc/self/net/udp6"};
  for (auto _ : state) {
    platform::linux::ProcFileReader reader;
    size_t bytes = 0;
    for (const char* path : kTables) {
      if (auto text = reader.read(path)) bytes += text->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadFourTablesRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestry

int main(int argc, char** argv) {
  const bool own = kestry::test::enter_private_network();
  std::fprintf(stderr, "network namespace: %s\n", own ? "private" : "the machine's");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
