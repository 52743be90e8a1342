// The highest seq that this device's own op-log files carry.
//
// The next seq is one more than the larger of this and the database's highest own entry, so
// that a database restored from an older copy never hands out numbers the files already hold
// (peers would take those entries for ones already applied and drop them). The files are
// scanned once per process, headers only (the seq stands plain in every header, sealed frames
// included); appends then keep the figure current.
//
// Thread-safety: callable from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kestry::sync {

// 0 when the device has no frames in `directory`.
std::uint64_t own_oplog_max_seq(const std::filesystem::path& directory, std::string_view device_id);

// An append of `seq` to the device's file in `directory`.
void note_own_seq(const std::filesystem::path& directory, std::string_view device_id,
                  std::uint64_t seq);

// Tests only: forgets every figure, so the next question scans again.
void forget_own_seqs_for_tests();

}  // namespace kestry::sync
