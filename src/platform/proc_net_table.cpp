#include "platform/proc_net_table.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "common/hex_digit.h"

namespace kestry::platform {
namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next run of non-blank characters, consumed from `rest`.
std::string_view next_field(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && is_blank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !is_blank(rest[end])) ++end;
  std::string_view field = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return field;
}

std::optional<uint32_t> hex_number(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = hex_digit_value(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// "0100007F:1F90" or 32 hex digits and a port: each 8-digit word is a 32-bit value in host
// order, so its bytes in memory are the address bytes in network order.
bool read_endpoint(std::string_view text, bool ipv6, std::array<uint8_t, 16>& address,
                   uint16_t& port) {
  const size_t words = ipv6 ? 4 : 1;
  if (text.size() != words * 8 + 5 || text[words * 8] != ':') return false;
  address.fill(0);
  for (size_t w = 0; w < words; ++w) {
    auto word = hex_number(text.substr(w * 8, 8));
    if (!word) return false;
    std::memcpy(address.data() + w * 4, &*word, 4);
  }
  auto number = hex_number(text.substr(words * 8 + 1));
  if (!number || *number > 0xFFFF) return false;
  port = static_cast<uint16_t>(*number);
  return true;
}

// sl, local and remote address, st, tx:rx queue, timer, retransmits, uid, timeout, inode.
constexpr size_t kFieldsUpToInode = 10;

std::optional<OwnSocketRow> read_row(std::string_view line, SocketTable table,
                                     const SocketInodes& own_inodes) {
  std::string_view fields[kFieldsUpToInode];
  for (auto& field : fields) {
    field = next_field(line);
    if (field.empty()) return std::nullopt;
  }
  if (fields[0].back() != ':') return std::nullopt;
  // The inode first: most rows of a table are another process's and need reading no further.
  const std::string_view inode_text = fields[kFieldsUpToInode - 1];
  uint64_t inode = 0;
  auto [end, ec] = std::from_chars(inode_text.data(), inode_text.data() + inode_text.size(), inode);
  if (ec != std::errc() || end != inode_text.data() + inode_text.size()) return std::nullopt;
  if (inode == 0 || !own_inodes.contains(inode)) return std::nullopt;

  const bool ipv6 = table == SocketTable::tcp6 || table == SocketTable::udp6;
  OwnSocketRow row;
  row.table = table;
  if (!read_endpoint(fields[1], ipv6, row.local_address, row.local_port) ||
      !read_endpoint(fields[2], ipv6, row.remote_address, row.remote_port)) {
    return std::nullopt;
  }
  auto state = hex_number(fields[3]);
  if (!state) return std::nullopt;
  const bool tcp = table == SocketTable::tcp4 || table == SocketTable::tcp6;
  row.tcp_state = tcp ? tcp_state_from_linux(*state) : 0;
  return row;
}

}  // namespace

SocketInodes::SocketInodes(std::vector<uint64_t> inodes) : inodes_(std::move(inodes)) {
  std::sort(inodes_.begin(), inodes_.end());
  inodes_.erase(std::unique(inodes_.begin(), inodes_.end()), inodes_.end());
}

bool SocketInodes::contains(uint64_t inode) const {
  return std::binary_search(inodes_.begin(), inodes_.end(), inode);
}

uint32_t tcp_state_from_linux(unsigned linux_state) {
  // ESTABLISHED, SYN_SENT, SYN_RECV, FIN_WAIT1, FIN_WAIT2, TIME_WAIT, CLOSE, CLOSE_WAIT,
  // LAST_ACK, LISTEN, CLOSING, NEW_SYN_RECV (a half-open connection, as SYN_RCVD).
  static constexpr uint32_t kMap[] = {5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9, 4};
  if (linux_state < 1 || linux_state > std::size(kMap)) return 0;
  return kMap[linux_state - 1];
}

void append_own_rows(std::string_view text, SocketTable table, const SocketInodes& own_inodes,
                     std::vector<OwnSocketRow>& into) {
  if (own_inodes.empty()) return;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto row = read_row(line, table, own_inodes)) into.push_back(*row);
  }
}

}  // namespace kestry::platform
