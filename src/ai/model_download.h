// `download_model_weights`: fetches one persona's model file over HTTPS from the configured,
// allow-listed addresses into the models folder, resuming "<file>.part" with a range request,
// reporting "ai-model-download-progress", verifying the SHA-256 digest, moving the file into
// place and recording the digest in the configuration's "modelChecksums".
//
// A file begun from nothing is hashed as it arrives; a resumed one is read again whole once its
// last byte is in. It blocks for the whole transfer and the hashing: callers run it on the
// blocking pool. The
// same persona is never downloaded twice at once; its cancel flag stops it at the next chunk
// or hashing block, keeping the partial file for a later resume.
//
// Thread-safety: any thread; one call per persona at a time (the others are refused).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace kestry::ai {

struct DownloadEnvironment {
  // Receives each progress payload (the event "ai-model-download-progress").
  std::function<void(const Json& payload)> emit_progress;
  // The clock of the progress throttle and speed figures.
  std::function<std::chrono::steady_clock::time_point()> now = [] {
    return std::chrono::steady_clock::now();
  };
  // The engine initialisation for a persona, with `force`; not called with the onboarding
  // override.
  std::function<void(const std::string& persona, bool force)> initialize_model;
  // Every socket the transfer opens (tests check where they lead).
  std::function<void(int fd)> on_socket;
};

// The full path of the verified file, or the error text the command answers.
Result<std::string> download_model_weights(const DownloadEnvironment& env,
                                           std::string_view model_id,
                                           bool allow_onboarding_override);

// The free space needed for `missing` more bytes with a 512 MiB margin: the free bytes, or
// "Insufficient disk space to download model weights. Required: <x.xx> GB (including 512 MB
// safety buffer), Available: <y.yy> GB."; an unknown free space passes.
Result<uint64_t> check_disk_space(uint64_t missing, std::optional<uint64_t> free_bytes);

}  // namespace kestry::ai
