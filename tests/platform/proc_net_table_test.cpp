// Linux's socket tables read from fixture text: only rows whose inode is ours are kept, the
// address words come out in network order, and Linux's states take the scan's numbering.
#include "platform/proc_net_table.h"

#include <gtest/gtest.h>

namespace kestry::platform {
namespace {

// Heading, a listener on 127.0.0.1:8080 (ours), an established connection 127.0.0.1:40000 ->
// 127.0.0.1:8080 (ours), another process's socket, and a TIME_WAIT row (inode 0).
constexpr const char* kTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
    "0 1001 1 0000000000000000 100 0 0 10 0\n"
    "   1: 0100007F:9C40 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        "
    "0 1002 1 0000000000000000 20 4 30 10 -1\n"
    "   2: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
    "0 5555 1 0000000000000000 100 0 0 10 0\n"
    "   3: 0100007F:9C41 0100007F:1F90 06 00000000:00000000 03:00001770 00000000     0        "
    "0 0 3 0000000000000000\n";
// [::1]:8443 listening (ours), and a row that does not read.
constexpr const char* kTcp6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:20FB 00000000000000000000000000000000:0000 0A "
    "00000000:00000000 00:00000000 00000000     0        0 1003 1 0000000000000000 100 0 0 10 0\n"
    "   1: garbage\n";
// 0.0.0.0:5353 bound (ours), 10.0.0.2:68 (not ours).
constexpr const char* kUdp =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode ref pointer drops\n"
    "  100: 00000000:14E9 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        "
    "0 1004 2 0000000000000000 0\n"
    "  101: 0200000A:0044 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        "
    "0 6666 2 0000000000000000 0\n";
// [2001:db8::1]:53 bound (ours).
constexpr const char* kUdp6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
    "  200: B80D0120000000000000000001000000:0035 00000000000000000000000000000000:0000 07 "
    "00000000:00000000 00:00000000 00000000     0        0 1005 2 0000000000000000 0\n";

// Fills the rest with zeros. An IPv4 address takes the first four of the sixteen bytes, so
// comparing against this also checks that the other twelve stay zero, and bytes({}) is the
// unspecified address.
std::array<uint8_t, 16> bytes(std::initializer_list<uint8_t> leading) {
  std::array<uint8_t, 16> a{};
  std::copy(leading.begin(), leading.end(), a.begin());
  return a;
}

TEST(ProcNetTable, KeepsOnlyOurRowsOfTheFourTablesInOrder) {
  // Given unsorted and with 1001 twice, so neither order nor duplicates may matter. Zero is
  // included on purpose: the TIME_WAIT row has inode 0 and must be left out even when the set was
  // given a 0.
  const SocketInodes ours({1005, 1001, 1004, 1002, 1003, 0, 1001});
  std::vector<OwnSocketRow> rows;
  append_own_rows(kTcp, SocketTable::tcp4, ours, rows);
  append_own_rows(kTcp6, SocketTable::tcp6, ours, rows);
  append_own_rows(kUdp, SocketTable::udp4, ours, rows);
  append_own_rows(kUdp6, SocketTable::udp6, ours, rows);
  // Two rows from tcp4 and one from each other table. The calls append to the same vector, so rows
  // follow the order of the calls and, within a table, of the text. Stops the test on a mismatch
  // because the rows are indexed below.
  ASSERT_EQ(rows.size(), 5u) << "another process's rows and the TIME_WAIT row (inode 0) stay out";

  EXPECT_EQ(rows[0].table, SocketTable::tcp4);
  // The kernel prints the address as one 32-bit word in the machine's byte order: 0100007F on a
  // little-endian machine is 7F 00 00 01 in memory, thus 127.0.0.1.
  EXPECT_EQ(rows[0].local_address, bytes({127, 0, 0, 1}));
  // Ports are printed as plain hexadecimal numbers and need no byte swap: 1F90 is 8080.
  EXPECT_EQ(rows[0].local_port, 8080);
  EXPECT_EQ(rows[0].remote_address, bytes({}));
  // Linux's 0A, listening, becomes 2.
  EXPECT_EQ(rows[0].tcp_state, 2u);

  EXPECT_EQ(rows[1].local_port, 40000);
  EXPECT_EQ(rows[1].remote_address, bytes({127, 0, 0, 1}));
  EXPECT_EQ(rows[1].remote_port, 8080);
  // Linux's 01, established, becomes 5.
  EXPECT_EQ(rows[1].tcp_state, 5u);

  EXPECT_EQ(rows[2].table, SocketTable::tcp6);
  // An IPv6 address is four such words, each reversed by itself and kept in its place: the last
  // one, 01000000, gives 00 00 00 01.
  EXPECT_EQ(rows[2].local_address, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(rows[2].local_port, 8443);

  EXPECT_EQ(rows[3].table, SocketTable::udp4);
  EXPECT_EQ(rows[3].local_port, 5353);
  // The row's state column reads 07, which the TCP mapping would turn into 1, so the table's kind
  // must be looked at first.
  EXPECT_EQ(rows[3].tcp_state, 0u) << "UDP rows carry no TCP state";

  EXPECT_EQ(rows[4].table, SocketTable::udp6);
  // The first word B80D0120 becomes 20 01 0D B8.
  EXPECT_EQ(rows[4].local_address, bytes({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(rows[4].local_port, 53);
}

TEST(ProcNetTable, LinuxStatesTakeTheScansNumbers) {
  // 0x03 and 0x0C share the number 4, so the mapping can't be reversed. Values outside Linux's
  // range, here 0x00 and 0x0D, give 0.
  const std::pair<unsigned, uint32_t> cases[] = {
      {0x01, 5}, {0x02, 3}, {0x03, 4},  {0x04, 6}, {0x05, 7}, {0x06, 11}, {0x07, 1},
      {0x08, 8}, {0x09, 10}, {0x0A, 2}, {0x0B, 9}, {0x0C, 4}, {0x00, 0},  {0x0D, 0}};
  for (auto [linux_state, ours] : cases) {
    EXPECT_EQ(tcp_state_from_linux(linux_state), ours) << linux_state;
  }
}

}  // namespace
}  // namespace kestry::platform
