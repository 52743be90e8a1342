/*
 * Lists processes by reading the stat file of each folder under the proc root whose name is a
 * whole number, and pairs that number with the parent id found in the text. An entry that cannot
 * be opened or parsed is left out, while a root that cannot be opened gives no list at all, so
 * callers can tell a failure from an empty tree.
 */
#include "platform/linux/proc_process_tree.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace kestry::platform::linux {
namespace {

std::optional<int> to_int(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12a" stops before its end and is refused, as are an empty
  // text and a value too large for int.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ProcProcessTree::ProcProcessTree(std::filesystem::path proc_root)
    : proc_root_(std::move(proc_root)) {}

int ProcProcessTree::own_pid() { return static_cast<int>(::getpid()); }

std::optional<int> parent_pid_from_stat(std::string_view stat) {
  // "<pid> (<comm>) <state> <ppid> ..."
  size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = stat.substr(close + 1);
  // Each call cuts one field off the front of rest, and an empty result means none is left. For "7
  // (a) b) S 3 7" rest starts as " S 3 7", so the calls give "S" and then "3".
  auto next_field = [&rest]() -> std::string_view {
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    size_t end = rest.find(' ', start);
    std::string_view field =
        rest.substr(start, end == std::string_view::npos ? rest.npos : end - start);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return field;
  };
  if (next_field().empty()) return std::nullopt;  // state
  std::string_view ppid = next_field();
  if (ppid.empty()) return std::nullopt;
  return to_int(ppid);
}

std::optional<std::vector<ProcessEntry>> ProcProcessTree::snapshot() {
  std::error_code ec;
  std::filesystem::directory_iterator it(proc_root_, ec);
  if (ec) return std::nullopt;
  std::vector<ProcessEntry> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    auto pid = to_int(it->path().filename().native());
    if (!pid) continue;
    // A process may end between the listing and the read; it is simply not in the snapshot.
    std::ifstream in(it->path() / "stat");
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (auto parent = parent_pid_from_stat(text)) entries.push_back({*pid, *parent});
  }
  return entries;
}

}  // namespace kestry::platform::linux
