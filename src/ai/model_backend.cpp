/*
 * Builds a slot from a persona and a path: names, runtime and times are filled in first, then the
 * numbers from the file's GGUF header.
 */
#include "ai/model_backend.h"

#include "ai/gguf_header.h"
#include "ai/gguf_reader.h"
#include "ai/model_catalogue.h"
#include "common/unicode.h"

namespace kestry::ai {

std::string slot_key(std::string_view persona) {
  return to_lower_full(trim_unicode_view(persona)) == "toval" ? "toval" : "oskel";
}

ModelSlot GgufModelBackend::load(std::string_view persona, const std::filesystem::path& model_path,
                                 const std::optional<std::string>& device,
                                 SlotClock::time_point now) {
  ModelSlot slot;
  slot.persona = slot_key(persona);
  // Without a catalogue entry the file name stays empty.
  if (const auto model = builtin_model_spec(slot.persona)) slot.model_file_name = model->filename;
  slot.model_path = model_path;
  slot.runtime = probe_gpu_runtime(device, probe_);
  slot.loaded_at = slot.last_used_at = now;
  const GgufHeaderInfo header = check_model_file(model_path);
  // The slot goes back with persona, path, runtime and times set, and with the header's numbers
  // still at their defaults.
  if (!header.valid) return slot;
  // The walk only proves the metadata readable; what it finds, and any error, is not kept.
  if (header.tensor_count != 0) (void)read_gguf_metadata(model_path);
  slot.tensor_count = header.tensor_count;
  slot.metadata_kv_count = header.metadata_kv_count;
  slot.file_size_bytes = header.file_size;
  slot.gguf_version = header.version;
  return slot;
}

}  // namespace kestry::ai
