/*
 * Keeps the cancel flag and the pause point in process-wide atomics, so that a waiting import can
 * poll for a cancel set by another thread.
 */
#include "importer/import_cancel.h"

#include <chrono>
#include <thread>

namespace kestry::importer {
namespace {

std::atomic<std::uint64_t>& pause_point() {
  static std::atomic<std::uint64_t> documents{0};
  return documents;
}

}  // namespace

std::atomic<bool>& import_cancel_requested() {
  static std::atomic<bool> flag{false};
  return flag;
}

void pause_imports_after(std::uint64_t documents) { pause_point().store(documents); }

void wait_at_import_pause(std::uint64_t from, std::uint64_t chunk_size) {
  const std::uint64_t pause = pause_point().load();
  // One chunk start falls in this window: with a pause of 250 and chunks of 100, 200 returns, 300
  // waits and 400 returns.
  if (pause == 0 || from < pause || from >= pause + chunk_size) return;
  // A test that never cancels still gets its import back.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!import_cancel_requested().load() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace kestry::importer
