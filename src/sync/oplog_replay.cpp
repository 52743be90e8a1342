#include "sync/oplog_replay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "common/unicode.h"
#include "db/oplog_offset_rows.h"
#include "db/query.h"
#include "db/statement_cache.h"
#include "db/sync_bookkeeping.h"
#include "db/transaction.h"
#include "db/vault_setup.h"
#include "sync/oplog_format.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync/page_replay.h"
#include "sync/remote_apply.h"

namespace kestry::sync {
namespace fs = std::filesystem;
namespace {

struct Candidate {
  fs::path path;
  std::string name;
  std::uint64_t size = 0;
};

std::vector<Candidate> oplog_candidates(const fs::path& directory) {
  std::vector<Candidate> out;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!is_valid_utf8(name) || !is_oplog_name(name)) continue;
    out.push_back({it->path(), name, 0});
  }
  std::sort(out.begin(), out.end(),
            [](const Candidate& a, const Candidate& b) { return a.path < b.path; });
  return out;
}

std::optional<FrameHeader> header_at(std::ifstream& in, std::uint64_t offset) {
  std::string bytes(kFrameHeaderSize, '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return read_frame_header(bytes);
}

// Where to go on in a file: a place is kept only when it lies inside the file, a frame starts
// there (or the file ends there) and, when known, the frame before it ends exactly there.
// Anything else means the file was replaced or rewritten, and it is read from its start.
db::AppliedOplogOffset checked_start(std::ifstream& in, std::uint64_t size,
                                     std::optional<db::AppliedOplogOffset> place,
                                     bool frame_before_known) {
  if (!place || place->applied_offset == 0 || place->applied_offset > size) return {};
  if (place->applied_offset < size && !header_at(in, place->applied_offset)) return {};
  if (frame_before_known) {
    const auto before = header_at(in, place->last_frame_offset);
    if (!before ||
        place->last_frame_offset + kFrameHeaderSize + before->length != place->applied_offset)
      return {};
  }
  return *place;
}

// Reads the frames of [start, size) in chunks, handing each to `take`; answers where reading
// stopped (a damaged or cut-off frame, a sealed one that does not open, or the end).
template <class Take>
std::uint64_t read_frames(std::ifstream& in, std::uint64_t start, std::uint64_t size,
                          std::size_t chunk_bytes, FrameKey key, Take&& take) {
  std::string buffer;
  std::uint64_t buffer_start = start;
  std::uint64_t file_pos = start;
  in.clear();
  in.seekg(static_cast<std::streamoff>(start));
  for (;;) {
    std::size_t want = std::max<std::size_t>(chunk_bytes, kFrameHeaderSize);
    if (const auto header = read_frame_header(buffer)) {
      want = std::max<std::size_t>(want, kFrameHeaderSize + header->length);
    }
    if (want > buffer.size() && file_pos < size) {
      const std::size_t more =
          static_cast<std::size_t>(std::min<std::uint64_t>(want - buffer.size(), size - file_pos));
      const std::size_t had = buffer.size();
      buffer.resize(had + more);
      if (!in.read(buffer.data() + had, static_cast<std::streamsize>(more))) {
        buffer.resize(had + static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        file_pos += buffer.size() - had;
        size = file_pos;  // the file ended early: take what is whole of it
      } else {
        file_pos += more;
      }
    }
    FrameScan scan = scan_oplog_frames(buffer, key);
    for (auto& frame : scan.frames) {
      const bool sealed = static_cast<std::uint8_t>(buffer[frame.offset + 4]) == kFrameSealed;
      take(buffer_start + frame.offset, sealed, std::move(frame.entry));
    }
    buffer.erase(0, scan.consumed);
    buffer_start += scan.consumed;
    if (file_pos >= size) break;
    if (buffer.size() >= kFrameHeaderSize) {
      const auto header = read_frame_header(buffer);
      // A whole frame that the scan stopped at does not read better with more bytes.
      if (!header || kFrameHeaderSize + header->length <= buffer.size()) break;
    }
  }
  return buffer_start;
}

}  // namespace

bool OplogReading::needs_apply() const {
  if (!pending.empty()) return true;
  return std::any_of(files.begin(), files.end(), [](const File& file) {
    return file.read_to.last_frame_offset != kUnknownFrame &&
           file.read_to != file.stored.value_or(db::AppliedOplogOffset{});
  });
}

namespace {

// With `every_entry`, every file is read from its start and applied entries are kept too.
OplogReading read_oplogs(const fs::path& workspace, const db::Connection& conn, FrameKey key,
                         bool use_read_positions, std::size_t chunk_bytes, bool every_entry) {
  OplogReading reading;
  const fs::path directory = oplog_directory(workspace);
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return reading;
  std::vector<Candidate> candidates = oplog_candidates(directory);
  if (candidates.empty()) return reading;

  const bool vaulted = db::is_vault_set_up(workspace.string());
  const auto stored = db::read_applied_oplog_offsets(conn);
  db::AppliedOpLookup applied(conn);
  for (Candidate& file : candidates) {
    file.size = fs::file_size(file.path, ec);
    if (ec || file.size < kFrameHeaderSize) continue;
    std::ifstream in(file.path, std::ios::binary);
    if (!in) continue;

    std::optional<db::AppliedOplogOffset> kept;
    if (const auto at = stored.find(file.name); at != stored.end()) kept = at->second;
    // This process's own place in the file, unless the database's place is behind it: a file
    // syncing service may have put another device's copy of the database in place since this
    // process read on, and that copy has not taken in what lies between. Reading again from
    // the database's place costs only the applied checks.
    std::optional<db::AppliedOplogOffset> place = every_entry ? std::nullopt : kept;
    bool frame_before_known = place.has_value();
    if (const auto remembered = use_read_positions && !every_entry
                                    ? oplog_read_position(file.path)
                                    : std::nullopt;
        remembered && (!kept || *remembered < kept->applied_offset)) {
      place = db::AppliedOplogOffset{*remembered, OplogReading::kUnknownFrame};
      frame_before_known = false;
    }
    db::AppliedOplogOffset start = checked_start(in, file.size, place, frame_before_known);
    if (start.applied_offset == 0) start.last_frame_offset = 0;

    const std::size_t index = reading.files.size();
    reading.files.push_back({file.path, file.name, kept, start});
    if (start.applied_offset == file.size) continue;

    std::uint64_t frame_before = start.last_frame_offset;
    std::uint64_t plain_passed_over = 0;
    const std::uint64_t end =
        read_frames(in, start.applied_offset, file.size, chunk_bytes, key,
                    [&](std::uint64_t at, bool sealed, std::optional<OpLogEntry> entry) {
                      const std::uint64_t before = frame_before;
                      frame_before = at;
                      if (vaulted && !sealed) {
                        ++plain_passed_over;
                        return;
                      }
                      if (!entry) return;
                      if (!every_entry && applied.contains(entry->device_id, entry->seq)) return;
                      reading.pending.push_back({std::move(*entry), index, at, before});
                    });
    if (plain_passed_over > 0) {
      std::fprintf(stderr,
                   "[sync] %s: %llu frames that are not sealed were passed over: the vault is "
                   "set up\n",
                   file.name.c_str(), static_cast<unsigned long long>(plain_passed_over));
    }
    reading.files[index].read_to = {end, frame_before};
  }
  std::stable_sort(reading.pending.begin(), reading.pending.end(),
                   [](const OplogReading::Pending& a, const OplogReading::Pending& b) {
                     if (a.entry.hlc != b.entry.hlc) return a.entry.hlc < b.entry.hlc;
                     return a.entry.seq < b.entry.seq;
                   });
  return reading;
}

// The bytes of all op-log files: the replay in order holds every entry of them at once.
std::uintmax_t oplog_bytes(const fs::path& directory) {
  std::uintmax_t total = 0;
  for (const Candidate& c : oplog_candidates(directory)) {
    std::error_code ec;
    const auto size = fs::file_size(c.path, ec);
    if (!ec) total += size;
  }
  return total;
}

}  // namespace

OplogReading read_remote_oplogs(const fs::path& workspace, const db::Connection& conn, FrameKey key,
                                bool use_read_positions, std::size_t chunk_bytes) {
  OplogReading reading =
      read_oplogs(workspace, conn, key, use_read_positions, chunk_bytes, false);
  const auto oldest = std::find_if(reading.pending.begin(), reading.pending.end(),
                                   [](const auto& p) { return is_page_op(p.entry.op); });
  if (oldest == reading.pending.end() || !arrives_out_of_order(conn, oldest->entry.hlc)) {
    return reading;
  }
  // A history past the bound is not read whole into memory and applied again at every pass:
  // its entries are applied as they arrive, which can leave devices apart when moves, deletes
  // and edits of one page cross.
  if (oplog_bytes(oplog_directory(workspace)) > kReplayInOrderBytes) {
    std::fprintf(stderr, "[sync] op-logs past %zu bytes: entries applied as they arrive\n",
                 kReplayInOrderBytes);
    return reading;
  }
  if (db::query_row_exists(conn, "SELECT 1 FROM pages LIMIT 1 OFFSET ?1",
                           {static_cast<int64_t>(kReplayInOrderPages)})
          .ok()) {
    std::fprintf(stderr, "[sync] more than %zu pages: entries applied as they arrive\n",
                 kReplayInOrderPages);
    return reading;
  }
  reading.out_of_order = OplogReading::OutOfOrder{workspace, key, chunk_bytes};
  return reading;
}

namespace {

void remember_read_positions(const std::vector<OplogReading::File>& files,
                             const std::vector<db::AppliedOplogOffset>& places) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    set_oplog_read_position(files[i].path, places[i].applied_offset);
  }
}

std::vector<db::AppliedOplogOffset> places_read(const OplogReading& reading) {
  std::vector<db::AppliedOplogOffset> places;
  for (const auto& file : reading.files) places.push_back(file.read_to);
  return places;
}

}  // namespace

db::SyncApplyReport apply_oplog_reading(const std::string& workspace, const db::Connection& conn,
                                        OplogReading reading) {
  db::SyncApplyReport report;
  if (!reading.needs_apply()) {
    remember_read_positions(reading.files, places_read(reading));
    return report;
  }
  auto tx = db::Transaction::begin(conn);
  if (!tx) {
    std::fprintf(stderr, "[sync] replay put off: %s\n", tx.error().message.c_str());
    return report;
  }
  // Entries of this process's own writers may have been read before their applied mark was
  // committed; they are asked again now that the write lock keeps writers out.
  db::AppliedOpLookup applied(conn);
  db::StatementCache statements(conn);
  // Out of order, the page operations are only taken in here and applied with all the others
  // below.
  const bool in_order = !reading.out_of_order;
  std::size_t done = 0;
  for (; done < reading.pending.size(); ++done) {
    const OpLogEntry& entry = reading.pending[done].entry;
    if (applied.contains(entry.device_id, entry.seq)) continue;
    if (!in_order && is_page_op(entry.op)) {
      if (!take_in_remote_entry(conn, entry)) break;
      ++report.ops_applied;
      continue;
    }
    if (!apply_remote_op(workspace, conn, entry, report, &statements)) break;
  }
  if (!in_order) {
    // Entries taken in but not replayed would be lost: all or nothing, for the next pass.
    if (done < reading.pending.size()) return {};
    const auto& source = *reading.out_of_order;
    std::vector<OpLogEntry> history;
    for (auto& p :
         read_oplogs(source.workspace, conn, source.key, false, source.chunk_bytes, true).pending)
      history.push_back(std::move(p.entry));
    if (!replay_pages_in_order(workspace, conn, history, report, &statements)) return {};
  }
  // A file is applied up to its first entry that is not.
  std::vector<db::AppliedOplogOffset> places = places_read(reading);
  for (std::size_t i = done; i < reading.pending.size(); ++i) {
    const auto& left = reading.pending[i];
    auto& place = places[left.file];
    if (left.frame < place.applied_offset) place = {left.frame, left.frame_before};
  }
  for (std::size_t i = 0; i < reading.files.size(); ++i) {
    if (places[i].last_frame_offset == OplogReading::kUnknownFrame ||
        places[i] == reading.files[i].stored.value_or(db::AppliedOplogOffset{})) {
      continue;
    }
    (void)db::write_applied_oplog_offset(conn, reading.files[i].name, places[i]);
  }
  if (auto kept = tx->commit(); !kept) {
    std::fprintf(stderr, "[sync] replay not kept: %s\n", kept.error().message.c_str());
    return {};
  }
  remember_read_positions(reading.files, places);
  return report;
}

db::SyncApplyReport replay_remote_oplogs(const fs::path& workspace, const db::Connection& conn,
                                         FrameKey key, bool use_read_positions,
                                         db::WriteLockToken lock, std::size_t chunk_bytes) {
  OplogReading reading = read_remote_oplogs(workspace, conn, key, use_read_positions, chunk_bytes);
  if (!reading.needs_apply()) return apply_oplog_reading(workspace.string(), conn, reading);
  db::WriteLockUnlessHeld apply_phase(lock);
  return apply_oplog_reading(workspace.string(), conn, std::move(reading));
}

bool has_unread_oplogs(const fs::path& workspace) {
  for (const Candidate& file : oplog_candidates(oplog_directory(workspace))) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(file.path, ec);
    if (ec || size < kFrameHeaderSize) continue;
    const auto position = oplog_read_position(file.path);
    if (!position || *position != size) return true;
  }
  return false;
}

}  // namespace kestry::sync
