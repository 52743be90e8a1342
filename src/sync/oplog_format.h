// The op-log file format.
//
// A device appends its entries to files of its own in the workspace's ".kestry/oplog" folder:
// "<device id>.oplog" is the current file; at 4 MiB it is moved to "<device id>_<seq>.oplog",
// named by the entry about to be appended, which starts a new current file. Files hold frames
// back to back with nothing between them and are never compacted.
//
// One frame, integers little-endian:
//
//   offset size  field
//        0    4  magic   "KYOF"
//        4    1  flag    1 sealed; 0 plain (any value other than 1 reads as plain)
//        5    8  seq     the entry's sequence number, plain even in a sealed frame
//       13    4  length  payload bytes after the header
//       17   12  nonce   AES-GCM nonce of a sealed frame; zeros in a plain one
//       29    -  payload plain: the entry's JSON; sealed: AES-256-GCM of it, tag appended,
//                        with the first 13 header bytes as associated data
//
// Readers stop at a bad magic, a length over 64 MiB, a frame running past the end, or a sealed
// frame that does not open; a payload that opens but does not parse is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestry::sync {

inline constexpr std::string_view kFrameMagic = "KYOF";
inline constexpr std::size_t kFrameHeaderSize = 29;
inline constexpr std::size_t kFrameAssociatedSize = 13;  // magic, flag, seq
inline constexpr std::size_t kFrameSeqOffset = 5;
inline constexpr std::size_t kFrameLengthOffset = 13;
inline constexpr std::size_t kFrameNonceOffset = 17;
inline constexpr std::uint8_t kFrameSealed = 1;
inline constexpr std::uint8_t kFramePlain = 0;
inline constexpr std::uint64_t kMaxFramePayload = 67'108'864;   // 64 MiB
inline constexpr std::uint64_t kOplogRotationSize = 4'194'304;  // 4 MiB

}  // namespace kestry::sync
