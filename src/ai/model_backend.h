// A model slot, the in-memory record of one persona's model file, and the backend that builds
// one. Loading reads the file's GGUF header and, for a file with tensors, walks its whole
// metadata section once; no weights are read and nothing is inferred. A missing or broken
// file still gives a slot, with the header's values at their defaults.
//
// Thread-safety: `GgufModelBackend::load` keeps no state; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ai/gpu_runtime.h"

namespace kestry::ai {

using SlotClock = std::chrono::steady_clock;

struct ModelSlot {
  std::string persona;          // "oskel" or "toval"
  std::string model_file_name;  // the catalogue's file name of the persona, whatever the path
  std::filesystem::path model_path;
  std::string cached_prompt;
  SlotClock::time_point loaded_at;
  SlotClock::time_point last_used_at;
  uint64_t tensor_count = 0;       // 0 when the header was not valid
  uint64_t metadata_kv_count = 0;  // 0 when the header was not valid
  uint64_t file_size_bytes = 0;    // 0 when the header was not valid
  uint64_t reused_tokens = 0;
  uint32_t gguf_version = 3;  // 3 when the header was not valid
  RuntimeKind runtime = RuntimeKind::CpuBaseline;
};

// The persona text trimmed and lower-cased: "toval" stays Toval, anything else is Oskel.
std::string slot_key(std::string_view persona);

class ModelBackend {
 public:
  virtual ~ModelBackend() = default;
  // A new slot for `persona`, loaded and last used at `now`; never fails.
  virtual ModelSlot load(std::string_view persona, const std::filesystem::path& model_path,
                         const std::optional<std::string>& device, SlotClock::time_point now) = 0;
};

class GgufModelBackend final : public ModelBackend {
 public:
  explicit GgufModelBackend(RuntimeProbe probe) : probe_(std::move(probe)) {}
  ModelSlot load(std::string_view persona, const std::filesystem::path& model_path,
                 const std::optional<std::string>& device, SlotClock::time_point now) override;

 private:
  RuntimeProbe probe_;
};

}  // namespace kestry::ai
