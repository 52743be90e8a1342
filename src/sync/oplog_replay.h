// Bringing a workspace database up to date with the op-log files of every device: what is new in
// each file is read, entries this database has seen are dropped, the rest are put in one order
// (stamp, then seq, then reading order) and applied one by one (sync/remote_apply.h).
//
// A file is read from where this database applied it up to (kept in the database by file
// name), or, when `use_read_positions` is set, from where this process last read it; a file
// shorter than that place, or one that shows no frame there, is read again from its start. The
// unread tail is read in chunks of bounded size; a frame larger than a chunk is read whole. While
// the vault is set up, frames that are not sealed are passed over unapplied and logged: anyone
// who can drop a file into the folder could otherwise inject deletes and resets.
//
// Reading and decoding run without the workspace write lock; the apply phase runs under it,
// taken for that phase when `lock` says the caller does not hold it. An entry that a transient
// failure stopped ends the pass: it and everything after it stay unread for the next pass, which
// the change detection asks for since the file's read position stays short of its size.
//
//   auto report = replay_remote_oplogs(workspace, conn, key, /*use_read_positions=*/true, lock);
//
// Thread-safety: on the caller's thread and connection; callers hold the replay lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/oplog_offset_rows.h"
#include "db/outside_changes.h"
#include "db/write_lock.h"
#include "sync/oplog_entry.h"
#include "sync/oplog_frame.h"

namespace kestry::sync {

inline constexpr std::size_t kReplayChunkBytes = 4 * 1024 * 1024;
// The most op-log bytes that a replay of the pages in order reads and applies again whole: it
// costs about what applying them all costs (0.4 s for 1,000 note writes of 2 KB, 0.7 s for
// 1,500, and without the bound 11.6 s for 10,000: bench/oplog_bench), under the write lock
// that saves wait for.
inline constexpr std::size_t kReplayInOrderBytes = 4 * 1024 * 1024;
// And the most pages: the replay keeps a copy of the pages it may put back for the time it runs.
inline constexpr std::size_t kReplayInOrderPages = 20'000;

// What the reading phase found: the entries to apply and where each file was read.
struct OplogReading {
  // A frame start that reading did not see (it began at a read position of this process).
  static constexpr std::uint64_t kUnknownFrame = UINT64_MAX;
  struct File {
    std::filesystem::path path;
    std::string name;
    std::optional<db::AppliedOplogOffset> stored;  // as the database had it
    db::AppliedOplogOffset read_to;                // where reading stopped, and its last frame
  };
  struct Pending {
    OpLogEntry entry;
    std::size_t file = 0;
    std::uint64_t frame = 0;         // where its frame starts
    std::uint64_t frame_before = 0;  // where the frame before it starts
  };
  std::vector<File> files;
  std::vector<Pending> pending;  // in apply order
  // A page operation of `pending` is older than what the database applied: the apply phase
  // then reads every entry of every file again, under the write lock so that no write of this
  // process falls between, and replays the pages in order (sync/page_replay.h).
  struct OutOfOrder {
    std::filesystem::path workspace;
    FrameKey key;  // the caller's, alive until the apply phase ends
    std::size_t chunk_bytes = 0;
  };
  std::optional<OutOfOrder> out_of_order;

  // Something to apply, or a place to record in the database.
  bool needs_apply() const;
};

OplogReading read_remote_oplogs(const std::filesystem::path& workspace, const db::Connection& conn,
                                FrameKey key, bool use_read_positions,
                                std::size_t chunk_bytes = kReplayChunkBytes);

// Applies what was read and records how far each file is applied, in one transaction on `conn`;
// the caller holds the write lock.
db::SyncApplyReport apply_oplog_reading(const std::string& workspace, const db::Connection& conn,
                                        OplogReading reading);

db::SyncApplyReport replay_remote_oplogs(const std::filesystem::path& workspace,
                                         const db::Connection& conn, FrameKey key,
                                         bool use_read_positions, db::WriteLockToken lock,
                                         std::size_t chunk_bytes = kReplayChunkBytes);

// An op-log file of the workspace holds more than this process has read or written of it.
bool has_unread_oplogs(const std::filesystem::path& workspace);

}  // namespace kestry::sync
