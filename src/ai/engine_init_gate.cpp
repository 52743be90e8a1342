/*
 * Keeps one flag for the process and clears it when the claim that set it is destroyed.
 */
#include "ai/engine_init_gate.h"

#include <atomic>

namespace kestry::ai {
namespace {

std::atomic<bool>& ai_init_running() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace

bool engine_init_running() { return ai_init_running().load(); }

std::optional<EngineInitClaim> EngineInitClaim::take() {
  bool idle = false;
  // Test and set are one atomic step, so two racing callers cannot both get a claim.
  if (!ai_init_running().compare_exchange_strong(idle, true)) return std::nullopt;
  return EngineInitClaim();
}

EngineInitClaim::~EngineInitClaim() {
  if (held_) ai_init_running().store(false);
}

}  // namespace kestry::ai
