/*
 * Looks through /proc/locks for an entry on one file under a process id other than our own. The
 * table names files by device and inode, so `stat` supplies those first. Each line is then taken
 * apart by `next_field`, which shortens the view it is given, so the calls must follow the order
 * of the columns.
 */
#include "platform/file_locks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/linux/proc_file_reader.h"

namespace kestry::platform {
namespace {

// The next field of a /proc/locks line, white space around it skipped.
std::string_view next_field(std::string_view& line) {
  // From "1: POSIX" this returns "1:" and leaves " POSIX". A line that has run out gives an empty
  // field, which `parse_number` rejects, so a cut-off line is passed over.
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

template <class T>
bool parse_number(std::string_view text, T& out, int base = 10) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  // The whole text must be a number: "12x" fails although from_chars reads the 12.
  return ec == std::errc() && end == text.data() + text.size();
}

// "MAJ:MIN:INODE", the device numbers in hexadecimal.
bool names_file(std::string_view field, unsigned major_number, unsigned minor_number,
                unsigned long long inode) {
  const std::size_t first = field.find(':');
  const std::size_t second = field.find(':', first == std::string_view::npos ? 0 : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  unsigned major_read = 0, minor_read = 0;
  unsigned long long inode_read = 0;
  // "fe:00:1234" reads as major 254, minor 0 and inode 1234; the inode is decimal, unlike the
  // device numbers.
  return parse_number(field.substr(0, first), major_read, 16) &&
         parse_number(field.substr(first + 1, second - first - 1), minor_read, 16) &&
         parse_number(field.substr(second + 1), inode_read) && major_read == major_number &&
         minor_read == minor_number && inode_read == inode;
}

}  // namespace

bool is_locked_by_another_process(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  thread_local linux::ProcFileReader reader;
  const std::optional<std::string_view> table = reader.read("/proc/locks");
  if (!table) return false;
  const long own_pid = static_cast<long>(::getpid());
  std::string_view rest = *table;
  while (!rest.empty()) {
    const std::size_t newline = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, newline);
    // The last line may lack a newline; `newline + 1` would then pass the end, which remove_prefix
    // does not allow.
    rest.remove_prefix(std::min(newline + 1, rest.size()));
    // "1: POSIX  ADVISORY  READ 4242 fe:00:1234 128 128"; a waiter has "->" after the number.
    (void)next_field(line);
    // Without "->" the field just read was already the lock's kind; with it the kind comes next.
    // Both ways the line now stands before the ADVISORY column.
    if (next_field(line) == "->") (void)next_field(line);  // POSIX, FLOCK, OFDLCK, ...
    (void)next_field(line);  // ADVISORY or MANDATORY
    (void)next_field(line);  // READ or WRITE
    long pid = 0;
    // Locks of open file descriptions have no owning process and read "-1".
    if (!parse_number(next_field(line), pid) || pid == own_pid) continue;
    if (names_file(next_field(line), major(info.st_dev), minor(info.st_dev), info.st_ino)) {
      return true;
    }
  }
  return false;
}

}  // namespace kestry::platform
