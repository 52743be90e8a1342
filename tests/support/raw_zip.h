// ZIP archives written byte by byte, for the archives no well-behaved writer makes: names
// with "..", drive letters, backslashes or NUL, links, sizes that lie, entries that share one
// local header, ZIP64 records, deflate streams that inflate a thousandfold.
//
//   std::vector<test::ZipEntry> entries = {test::stored("a.md", "# A"),
//                                          test::deflated("b.md", text)};
//   write_file(path, test::zip_bytes(entries));
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestry::test {

// zip_bytes lays out local headers with their payloads, then the central directory, then the end
// records, copying what each entry declares without comparing it to the payload. That is how a
// test gets a lying archive: build an entry with one of the helpers, then change its size, crc or
// name. Only offsets and lengths of the written parts are computed. Entries are written in vector
// order, and a sharing entry depends on one placed before it.
struct ZipEntry {
  std::string name;
  std::string payload;  // as stored: raw bytes or a raw deflate stream
  uint16_t method = 0;  // 0 stored, 8 deflate
  uint32_t crc = 0;
  uint64_t size = 0;    // the uncompressed size the headers declare
  bool utf8_flag = false;
  uint32_t unix_mode = 0100644;
  // A central-directory record that points at the local header of entry `shares_local_of`
  // instead of one of its own.
  std::optional<std::size_t> shares_local_of;
};

inline uint32_t crc_of(const std::string& data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

// The negative window bits leave out the zlib header and trailer, since a ZIP member holds a bare
// deflate stream. deflateBound gives enough room for a single Z_FINISH call to complete, and
// total_out then trims the unused tail.
inline std::string raw_deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline ZipEntry stored(std::string name, std::string data) {
  ZipEntry e;
  e.name = std::move(name);
  e.crc = crc_of(data);
  e.size = data.size();
  e.payload = std::move(data);
  return e;
}

inline ZipEntry deflated(std::string name, const std::string& data) {
  ZipEntry e;
  e.name = std::move(name);
  e.method = 8;
  e.crc = crc_of(data);
  e.size = data.size();
  e.payload = raw_deflate(data);
  return e;
}

// A link is an ordinary stored member whose data is the target path; only the file type bits in
// the mode (0120000) tell a reader to treat it as a link.
inline ZipEntry symlink_entry(std::string name, std::string target) {
  ZipEntry e = stored(std::move(name), std::move(target));
  e.unix_mode = 0120777;
  return e;
}

// `size` zero bytes as a deflate stream of repeated, independently coded pieces (a full flush
// ends each piece, so every piece after the first codes the same way): about 1,000 to 1.
inline ZipEntry zero_bomb(std::string name, uint64_t size) {
  // One piece is 1 MiB. `size` should be a nonzero whole multiple of it, because the piece count
  // is rounded down while the declared size is kept as given.
  constexpr uint64_t kPiece = uint64_t{1} << 20;
  const std::string zeros(kPiece, '\0');
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // The stream state lives across calls, so successive results are consecutive parts of one
  // deflate stream. The extra 64 bytes leave room for the flush marker.
  auto code = [&](int flush, const std::string& input) {
    std::string out(deflateBound(&z, input.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  const std::string first = code(Z_FULL_FLUSH, zeros);
  const std::string piece = code(Z_FULL_FLUSH, zeros);
  // With no input left this yields just the closing block, which tells a reader that the stream
  // has ended.
  const std::string end = code(Z_FINISH, std::string());
  deflateEnd(&z);
  ZipEntry e;
  e.name = std::move(name);
  e.method = 8;
  e.size = size;
  const uint64_t pieces = size / kPiece;
  e.payload.reserve(first.size() + piece.size() * pieces + end.size());
  e.payload += first;
  // Starts at 1 because `first` already covers one piece: for 10 MiB, `first` is followed by nine
  // copies of `piece`.
  for (uint64_t i = 1; i < pieces; ++i) e.payload += piece;
  e.payload += end;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
  const uLong piece_crc = crc;
  // Derives the checksum of the joined data from the checksums of its parts, so the full size is
  // never held in memory or hashed.
  for (uint64_t i = 1; i < pieces; ++i) crc = crc32_combine(crc, piece_crc, kPiece);
  e.crc = static_cast<uint32_t>(crc);
  return e;
}

namespace zip_detail {

// Low byte first, as ZIP requires; bits above the sixteenth are dropped. Through put32, 0x04034b50
// comes out as 50 4B 03 04, the "PK" signature of a local header.
inline void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace zip_detail

// With `zip64`, every size and offset goes into ZIP64 extra fields and the ZIP64 end records.
inline std::string zip_bytes(const std::vector<ZipEntry>& entries, bool zip64 = false) {
  using namespace zip_detail;
  std::string out;
  std::vector<uint64_t> offsets(entries.size(), 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    if (e.shares_local_of) {
      // The shared entry must come earlier and have a local header of its own: its offset has to
      // be known by now, and the directory copies its fields directly.
      offsets[i] = offsets[*e.shares_local_of];
      continue;
    }
    offsets[i] = out.size();
    std::string extra;
    if (zip64) {
      // Tag 1 marks the ZIP64 field; the 16 after it counts the two 64-bit sizes that follow, not
      // the tag and length.
      put16(extra, 0x0001);
      put16(extra, 16);
      put64(extra, e.size);
      put64(extra, e.payload.size());
    }
    put32(out, 0x04034b50);
    put16(out, zip64 ? 45 : 20);
    put16(out, e.utf8_flag ? 0x0800 : 0);
    put16(out, e.method);
    put16(out, 0);
    // The DOS date 1980-01-01: year 0, month 1 shifted left by 5, plus day 1, gives 33. A fixed
    // date keeps the output the same on each run.
    put16(out, 0x21);
    put32(out, e.crc);
    // All ones means that the real value is in the ZIP64 extra field.
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(e.payload.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(e.size));
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, static_cast<uint32_t>(extra.size()));
    out += e.name;
    out += extra;
    out += e.payload;
  }
  const uint64_t directory_at = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ZipEntry& e = entries[i];
    // A sharing record repeats the method, checksum and sizes of the entry it points at, but keeps
    // its own name, flag and mode.
    const ZipEntry& local = e.shares_local_of ? entries[*e.shares_local_of] : e;
    std::string extra;
    if (zip64) {
      put16(extra, 0x0001);
      put16(extra, 24);
      put64(extra, local.size);
      put64(extra, local.payload.size());
      put64(extra, offsets[i]);
    }
    put32(out, 0x02014b50);
    // The high byte 3 declares a Unix maker, so that readers interpret the upper half of the
    // external attributes as a Unix mode.
    put16(out, (3 << 8) | (zip64 ? 45 : 20));
    put16(out, zip64 ? 45 : 20);
    put16(out, e.utf8_flag ? 0x0800 : 0);
    put16(out, local.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, local.crc);
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(local.payload.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(local.size));
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, static_cast<uint32_t>(extra.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // For the default mode 0100644 this gives 0x81A40000.
    put32(out, e.unix_mode << 16);
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(offsets[i]));
    out += e.name;
    out += extra;
  }
  // Measured before any end record is appended, so that it covers the directory records alone.
  const uint64_t directory_size = out.size() - directory_at;
  if (zip64) {
    const uint64_t record_at = out.size();
    put32(out, 0x06064b50);
    // The record's length without its signature and this field: 56 bytes in total less 12.
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, entries.size());
    put64(out, entries.size());
    put64(out, directory_size);
    put64(out, directory_at);
    put32(out, 0x07064b50);
    put32(out, 0);
    // The locator gives the position of the ZIP64 end record, which a reader finds by working back
    // from the end of the archive.
    put64(out, record_at);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The classic field has 16 bits, so without ZIP64 a list of 70,000 entries is reported as 65,535
  // instead of wrapping round.
  put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
  put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(std::min<std::size_t>(entries.size(), 0xFFFF)));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(directory_size));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(directory_at));
  put16(out, 0);
  return out;
}

}  // namespace kestry::test
