#include "platform/proc_net_table.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "common/hex_digit.h"

namespace kestry::platform {
namespace {

// The next run of non-blank characters, consumed from `rest`.
std::string_view next_field(std::string_view& rest) {
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  size_t end = rest.find_first_of(" \t", start);
  if (end == std::string_view::npos) end = rest.size();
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

std::optional<OwnSocketRow> read_row(std::string_view line, SocketTable table,
                                     const std::unordered_set<uint64_t>& own_inodes) {
  const bool ipv6 = table == SocketTable::tcp6 || table == SocketTable::udp6;
  std::string_view rest = line;
  std::string_view slot = next_field(rest);
  if (slot.empty() || slot.back() != ':') return std::nullopt;
  OwnSocketRow row;
  row.table = table;
  if (!read_endpoint(next_field(rest), ipv6, row.local_address, row.local_port) ||
      !read_endpoint(next_field(rest), ipv6, row.remote_address, row.remote_port)) {
    return std::nullopt;
  }
  auto state = hex_number(next_field(rest));
  if (!state) return std::nullopt;
  // tx:rx queue, timer, retransmits, uid, timeout, then the inode.
  for (int skip = 0; skip < 5; ++skip) next_field(rest);
  std::string_view inode_text = next_field(rest);
  uint64_t inode = 0;
  auto [end, ec] = std::from_chars(inode_text.data(), inode_text.data() + inode_text.size(), inode);
  if (ec != std::errc() || end != inode_text.data() + inode_text.size()) return std::nullopt;
  if (inode == 0 || !own_inodes.contains(inode)) return std::nullopt;
  const bool tcp = table == SocketTable::tcp4 || table == SocketTable::tcp6;
  row.tcp_state = tcp ? tcp_state_from_linux(*state) : 0;
  return row;
}

}  // namespace

uint32_t tcp_state_from_linux(unsigned linux_state) {
  // ESTABLISHED, SYN_SENT, SYN_RECV, FIN_WAIT1, FIN_WAIT2, TIME_WAIT, CLOSE, CLOSE_WAIT,
  // LAST_ACK, LISTEN, CLOSING, NEW_SYN_RECV (a half-open connection, as SYN_RCVD).
  static constexpr uint32_t kMap[] = {5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9, 4};
  if (linux_state < 1 || linux_state > std::size(kMap)) return 0;
  return kMap[linux_state - 1];
}

void append_own_rows(std::string_view text, SocketTable table,
                     const std::unordered_set<uint64_t>& own_inodes,
                     std::vector<OwnSocketRow>& into) {
  if (own_inodes.empty()) return;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto row = read_row(line, table, own_inodes)) into.push_back(*row);
  }
}

std::optional<uint64_t> socket_inode_of_link(std::string_view link) {
  constexpr std::string_view kPrefix = "socket:[";
  if (!link.starts_with(kPrefix) || !link.ends_with(']')) return std::nullopt;
  std::string_view digits = link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1);
  uint64_t inode = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), inode);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return inode;
}

}  // namespace kestry::platform
