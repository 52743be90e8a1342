// The one request to stop a running import: set by the cancel command, cleared by the first
// step of every import, read by the writer between documents and chunks.
//
// Thread-safety: an atomic flag.
#pragma once

#include <atomic>

namespace kestry::importer {

std::atomic<bool>& import_cancel_requested();

}  // namespace kestry::importer
