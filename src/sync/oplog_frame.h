// Writing and reading op-log frames (the format is in oplog_format.h).
//
//   auto frame = encode_oplog_frame(entry, key);          // key: the vault's, or none
//   FrameDecode read = decode_oplog_frames(bytes, key);
//   // read.entries in file order; read.consumed bytes, up to the frame that stopped reading
//
// `scan_oplog_frames` is the reading underneath: every frame with its place and whether its
// entry was read, so that a rewrite can carry over what it cannot decode unchanged.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/aes_gcm.h"
#include "common/result.h"
#include "sync/oplog_entry.h"

namespace kestry::sync {

using FrameKey = std::optional<std::span<const std::uint8_t>>;

// The frame of `entry`, sealed with a fresh nonce when a key is given. Errors: "Failed to
// serialize OpLogEntry: <cause>", "OpLog frame encryption failed: <cause>", and "OpLog entry too
// large: <n> bytes" for a payload the reader would refuse (over 64 MiB), which would otherwise
// stop every reader of the file at it.
Result<std::string> encode_oplog_frame(const OpLogEntry& entry, FrameKey key);
// The same with the nonce given, for fixed test vectors.
Result<std::string> encode_oplog_frame_with_nonce(const OpLogEntry& entry,
                                                  std::span<const std::uint8_t> key,
                                                  const AesGcmNonce& nonce);

struct ScannedFrame {
  std::size_t offset = 0;
  std::size_t size = 0;  // header and payload
  std::uint64_t header_seq = 0;
  std::optional<OpLogEntry> entry;  // nothing: the payload did not parse
};

struct FrameScan {
  std::vector<ScannedFrame> frames;  // every frame read past, in file order
  std::size_t consumed = 0;          // where reading stopped
};

FrameScan scan_oplog_frames(std::string_view bytes, FrameKey key);

struct FrameDecode {
  std::vector<OpLogEntry> entries;
  std::size_t consumed = 0;
};

FrameDecode decode_oplog_frames(std::string_view bytes, FrameKey key);

// The seq and payload length of a 29-byte header; nothing when it is shorter, the magic is wrong
// or the length is over the limit.
struct FrameHeader {
  std::uint64_t seq = 0;
  std::uint64_t length = 0;
};
std::optional<FrameHeader> read_frame_header(std::string_view header);

}  // namespace kestry::sync
