// The process-wide `ai_init_running` flag: at most one engine initialisation at a time. It is
// held through an `EngineInitClaim`, so every way out of a start (a thread that cannot be
// started, an exception, the end of the run) lets it go again.
//
// Thread-safety: an atomic flag; any thread.
#pragma once

#include <optional>

namespace kestry::ai {

bool engine_init_running();

class EngineInitClaim {
 public:
  // Sets the flag; nothing when it is already set.
  static std::optional<EngineInitClaim> take();
  EngineInitClaim(EngineInitClaim&& other) noexcept : held_(other.held_) { other.held_ = false; }
  EngineInitClaim(const EngineInitClaim&) = delete;
  EngineInitClaim& operator=(const EngineInitClaim&) = delete;
  EngineInitClaim& operator=(EngineInitClaim&&) = delete;
  ~EngineInitClaim();

 private:
  EngineInitClaim() = default;
  bool held_ = true;
};

}  // namespace kestry::ai
