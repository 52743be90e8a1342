/*
 * Turns op-log entries into byte frames and back. Writing serializes the entry, seals it when a
 * key is given, and puts a 29-byte header before the payload. Reading walks a buffer frame by
 * frame, checking each header before touching its payload, and hands back the offset where it
 * stopped so that a caller can resume there. Both directions must agree on the first 13 header
 * bytes, because a sealed payload is bound to them.
 */
#include "sync/oplog_frame.h"

#include <utility>

#include "sync/oplog_format.h"

namespace kestry::sync {
namespace {

void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down, so the bytes 2C 01 give 1, then 1 * 256 + 44 = 300. The cast to
// an unsigned byte keeps values from 0x80 up from being sign-extended into the bits above. The
// caller must have checked that `offset + count` lies inside `bytes`.
std::uint64_t get_le(std::string_view bytes, std::size_t offset, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Must equal, byte for byte, what `frame` writes first for a sealed entry: the scan passes the
// stored header bytes instead of calling this, and a difference would keep the frame from opening.
std::string associated_data(std::uint64_t seq) {
  std::string out(kFrameMagic);
  out += static_cast<char>(kFrameSealed);
  put_le(out, seq, 8);
  return out;
}

Result<std::string> frame(const OpLogEntry& entry, std::uint8_t flag, const AesGcmNonce& nonce,
                          std::string payload) {
  // For a sealed frame this size includes the tag. The limit also keeps the length within its
  // four-byte field.
  if (payload.size() > kMaxFramePayload) {
    return fail("OpLog entry too large: " + std::to_string(payload.size()) + " bytes");
  }
  std::string out(kFrameMagic);
  out.reserve(kFrameHeaderSize + payload.size());
  out += static_cast<char>(flag);
  put_le(out, entry.seq, 8);
  put_le(out, payload.size(), 4);
  out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  out += payload;
  return out;
}

Result<std::string> sealed_frame(const OpLogEntry& entry, std::span<const std::uint8_t> key,
                                 const AesGcmNonce& nonce) {
  std::string json = serialize_oplog_entry(entry);
  auto sealed = aes_gcm_encrypt_with(key, nonce, associated_data(entry.seq), json);
  // Wiped before the result is looked at, so the plaintext is cleared on failure too.
  wipe_string(json);
  if (!sealed) return fail("OpLog frame encryption failed: " + sealed.message());
  return frame(entry, kFrameSealed, nonce, std::move(*sealed));
}

}  // namespace

Result<std::string> encode_oplog_frame(const OpLogEntry& entry, FrameKey key) {
  if (!key) return frame(entry, kFramePlain, AesGcmNonce{}, serialize_oplog_entry(entry));
  auto nonce = aes_gcm_random_nonce();
  if (!nonce) return fail("OpLog frame encryption failed: " + nonce.message());
  return sealed_frame(entry, *key, *nonce);
}

Result<std::string> encode_oplog_frame_with_nonce(const OpLogEntry& entry,
                                                  std::span<const std::uint8_t> key,
                                                  const AesGcmNonce& nonce) {
  return sealed_frame(entry, key, nonce);
}

std::optional<FrameHeader> read_frame_header(std::string_view header) {
  if (header.size() < kFrameHeaderSize) return std::nullopt;
  if (header.substr(0, kFrameMagic.size()) != kFrameMagic) return std::nullopt;
  const std::uint64_t length = get_le(header, kFrameLengthOffset, 4);
  if (length > kMaxFramePayload) return std::nullopt;
  return FrameHeader{get_le(header, kFrameSeqOffset, 8), length};
}

FrameScan scan_oplog_frames(std::string_view bytes, FrameKey key) {
  FrameScan scan;
  std::size_t position = 0;
  for (;;) {
    const auto header = read_frame_header(bytes.substr(position));
    // A header was read, so at least 29 bytes remain and the subtraction cannot wrap. At the end
    // of the buffer `substr` gives an empty view, which has no header and ends the loop.
    if (!header || header->length > bytes.size() - position - kFrameHeaderSize) break;
    const std::size_t size = kFrameHeaderSize + static_cast<std::size_t>(header->length);
    const std::string_view whole = bytes.substr(position, size);
    const std::string_view payload = whole.substr(kFrameHeaderSize);
    std::optional<OpLogEntry> entry;
    if (static_cast<std::uint8_t>(whole[4]) == kFrameSealed) {
      // Stops instead of skipping, so `consumed` stays at this frame's start and a later read with
      // the key can take it up.
      if (!key) break;
      auto opened = aes_gcm_decrypt_with(
          *key, payload,
          std::span(reinterpret_cast<const std::uint8_t*>(whole.data()) + kFrameNonceOffset,
                    kAesGcmNonceSize),
          whole.substr(0, kFrameAssociatedSize));
      if (!opened) break;
      auto parsed =
          parse_oplog_entry({reinterpret_cast<const char*>(opened->data()), opened->size()});
      if (parsed) entry = std::move(*parsed);
    } else if (auto parsed = parse_oplog_entry(payload)) {
      entry = std::move(*parsed);
    }
    // Recorded even without an entry, so one unparsable payload does not hide the frames behind
    // it. With a 40-byte payload the next frame starts 69 bytes on.
    scan.frames.push_back({position, size, header->seq, std::move(entry)});
    position += size;
  }
  scan.consumed = position;
  return scan;
}

FrameDecode decode_oplog_frames(std::string_view bytes, FrameKey key) {
  FrameScan scan = scan_oplog_frames(bytes, key);
  FrameDecode decoded;
  // Counts frames without an entry too, so it can move forward while `entries` stays empty.
  decoded.consumed = scan.consumed;
  for (auto& frame : scan.frames) {
    if (frame.entry) decoded.entries.push_back(std::move(*frame.entry));
  }
  return decoded;
}

}  // namespace kestry::sync
