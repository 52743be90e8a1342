// The SHA-256 digest of a model file and its comparison with the catalogue's.
//
// Thread-safety: `verify_model_sha256` blocks for as long as the file takes to read, so it
// belongs on the blocking pool; both may be called from any thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "ai/model_catalogue.h"
#include "common/result.h"

namespace kestry::ai {

inline constexpr const char* kCancelledDuringVerification =
    "Model download cancelled during verification.";

// Reads the file in 4 MiB blocks, checking `cancel` before each. The digest (64 lower-case hex
// digits) when it equals `expected` (trimmed, ASCII case ignored); else "Failed to open model
// file for SHA-256 verification: <cause>", "Failed while reading model file for checksum
// verification: <cause>", the cancel text above, or "SHA-256 checksum mismatch: expected <e>,
// got <digest>.".
Result<std::string> verify_model_sha256(const std::filesystem::path& path,
                                        const std::string& expected,
                                        const std::atomic<bool>& cancel);

// The digest when it equals `expected` (trimmed, ASCII case ignored), else the mismatch text.
Result<std::string> match_model_digest(std::string digest, const std::string& expected);

// The stored digest is present, as long as the entry's and equal to it with A-Z folded.
bool stored_checksum_matches(const std::optional<std::string>& stored, const ModelSpec& entry);

}  // namespace kestry::ai
