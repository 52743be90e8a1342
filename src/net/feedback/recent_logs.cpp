/*
 * Finds one log file, reads its tail, keeps the last lines and redacts them, then derives a
 * fingerprint from such text. Each step that finds nothing usable leads to the same fallback text,
 * so callers get a string to send instead of an error.
 */
#include "net/feedback/recent_logs.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/sha256.h"
#include "common/unicode.h"
#include "net/feedback/diagnostics_redaction.h"
#include "net/feedback/log_lines.h"

namespace kestry::net {
namespace {

constexpr std::size_t kKeptLines = 150;
// 150 lines of any sane log fit many times over; a runaway file is not read whole.
constexpr std::uintmax_t kTailBytes = 4u << 20;

// The match is case-sensitive, and a leading dot does not start an extension: "app.log" passes,
// while "app.LOG", ".log" and "app.log.1" do not.
bool has_log_extension(const std::filesystem::path& name) {
  const std::string text = name.filename().string();
  const auto dot = text.rfind('.');
  return dot != std::string::npos && dot != 0 && text.substr(dot + 1) == "log";
}

// Newest means last by name, not by modification time, so it holds only for names that sort by
// age: "app-2.log" beats "app-10.log". A listing error midway keeps the entries found so far.
std::optional<std::filesystem::path> newest_log(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) return std::nullopt;
  std::filesystem::directory_iterator it(dir, error);
  if (error) return std::nullopt;
  std::vector<std::filesystem::path> kept;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (has_log_extension(it->path())) kept.push_back(it->path());
  }
  if (kept.empty()) return std::nullopt;
  // Byte order of the native strings: upper-case letters before lower-case ones.
  return *std::max_element(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return a.native() < b.native();
  });
}

std::optional<std::string> read_tail(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uintmax_t>(in.tellg());
  if (!in) return std::nullopt;
  // For a 5 MiB file reading starts at 1 MiB; a file of 4 MiB or less is read from its start.
  const std::uintmax_t start = size > kTailBytes ? size - kTailBytes : 0;
  in.seekg(static_cast<std::streamoff>(start));
  std::string bytes(static_cast<std::size_t>(size - start), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  if (start > 0) {
    // The cut lands inside a line (perhaps inside a character): that line is not whole.
    const auto end = bytes.find('\n');
    // This must come before the UTF-8 check in log_text, which a character cut in half would fail.
    // A tail with no line feed at all becomes empty and ends in the fallback text.
    bytes.erase(0, end == std::string::npos ? bytes.size() : end + 1);
  }
  return bytes;
}

std::string log_text(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return kNoLogsText;
  auto file = newest_log(*dir);
  if (!file) return kNoLogsText;
  auto bytes = read_tail(*file);
  // One invalid byte anywhere in the tail discards all of it, even if it lies before the kept
  // lines.
  if (!bytes || !is_valid_utf8(*bytes)) return kNoLogsText;
  auto lines = split_log_lines(*bytes);
  if (lines.size() > kKeptLines) lines.erase(lines.begin(), lines.end() - kKeptLines);
  std::string text = join_log_lines(lines);
  return text.empty() ? std::string(kNoLogsText) : text;
}

}  // namespace

std::filesystem::path application_log_dir(const std::filesystem::path& data_dir,
                                          std::string_view application_id) {
  // With data folder "/x/data" and identifier "app" this is "/x/app/logs".
  return data_dir.parent_path() / application_id / "logs";
}

std::string collect_recent_logs(const std::optional<std::filesystem::path>& log_dir,
                                const config::EnvLookup& env) {
  return redact_diagnostics(log_text(log_dir), env);
}

std::string error_fingerprint(std::string_view logs, std::string_view version,
                              std::string_view os) {
  // Only the first matching line counts, so later errors do not change the fingerprint. Lower case
  // serves the search alone; the hash takes the line in its original case, trimmed.
  for (auto line : split_log_lines(logs)) {
    const std::string lower = to_lower_full(line);
    if (lower.find("[error]") != std::string::npos || lower.find("error:") != std::string::npos ||
        lower.find("sqlite error") != std::string::npos) {
      return sha256_hex(trim_unicode_view(line));
    }
  }
  return sha256_hex(std::string(version) + ":" + std::string(os) + ":nominal");
}

}  // namespace kestry::net
