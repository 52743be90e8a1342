// The text of Linux's socket tables (/proc/<pid>/net/tcp, tcp6, udp, udp6) read as rows: the
// table covers the whole network namespace, so only rows whose inode is in `own_inodes` (the
// sockets among the process's open descriptors) are kept. Closed sockets still waiting out
// TIME_WAIT have inode 0 and belong to no one.
//
// Address words are the kernel's 32-bit values printed in host order; ports are plain
// hexadecimal numbers. Linux's states map to the numbering of `OwnSocketRow::tcp_state`.
//
// Thread-safety: pure functions; `SocketInodes` is a plain value.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/network_inventory.h"

namespace kestry::platform {

// The inodes of the process's sockets, sorted once so that each of the tables' rows (most of
// them another process's) costs a binary search.
class SocketInodes {
 public:
  SocketInodes() = default;
  explicit SocketInodes(std::vector<uint64_t> inodes);
  bool contains(uint64_t inode) const;
  bool empty() const { return inodes_.empty(); }

 private:
  std::vector<uint64_t> inodes_;
};

// Appends the kept rows of one table's text (its heading line first) to `into`. A line that
// does not read as a row is passed over.
void append_own_rows(std::string_view text, SocketTable table, const SocketInodes& own_inodes,
                     std::vector<OwnSocketRow>& into);

// Linux's TCP state (1 ESTABLISHED ... 12 NEW_SYN_RECV) in the numbering of `OwnSocketRow`;
// 0 for a number Linux does not use.
uint32_t tcp_state_from_linux(unsigned linux_state);

}  // namespace kestry::platform
