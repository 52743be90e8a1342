// Small builders shared by the sync tests: entries, keys, hexadecimal bytes and file contents.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "sync/oplog_entry.h"

namespace kestry::test {

// Builds repeatable inputs for the sync tests and converts bytes to and from hexadecimal; files
// are read and written in binary so that no byte changes on the way.
inline sync::OpLogEntry task_entry(std::uint64_t seq, std::string id = "t1",
                                   std::string device = "dev_0123456789ab") {
  return sync::OpLogEntry{device, seq, "018bcfe56800-0002-" + device, db::DeleteTaskOp{id}};
}

// Byte i is first + i, wrapping past 255: 250 gives 250 to 255, then 0.
inline std::array<std::uint8_t, 32> fixed_key(std::uint8_t first = 0) {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(first + i);
  return key;
}

// An odd last digit is dropped, and a pair such as "zz" makes std::stoi throw.
inline std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

inline std::string to_hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Without the cast a byte such as 0xE9 could be negative and index before the table.
    out += kHex[static_cast<std::uint8_t>(c) >> 4];
    out += kHex[static_cast<std::uint8_t>(c) & 0x0F];
  }
  return out;
}

// A file that cannot be opened reads as empty.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kestry::test
