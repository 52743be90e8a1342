// The one request to stop a running import: set by the cancel command, cleared by the first
// step of every import, read by the writer between documents and chunks.
//
// Under automation a pause may be set as well: an import that has written that many documents
// waits between two chunks until it is cancelled, so that a test can cancel an import midway
// however fast the machine writes. Nothing sets it in an ordinary start.
//
// Thread-safety: atomics.
#pragma once

#include <atomic>
#include <cstdint>

namespace kestry::importer {

std::atomic<bool>& import_cancel_requested();

// 0, the default, is no pause.
void pause_imports_after(std::uint64_t documents);

// The writer before the chunk that begins at document `from`: at the first chunk boundary at or
// past the pause, waits for a cancel (at most a minute).
void wait_at_import_pause(std::uint64_t from, std::uint64_t chunk_size);

}  // namespace kestry::importer
