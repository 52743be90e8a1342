/*
 * Combines three independent signs of outside changes into one yes or no, stopping at the first
 * that holds. The directory scan for copies comes last.
 */
#include "db/external_change_detection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/unicode.h"
#include "db/db_file_snapshots.h"
#include "db/outside_changes.h"
#include "db/vault_holder.h"
#include "db/workspace_location.h"

namespace kestry::db {
namespace {

// Lowers A to Z only, leaving other bytes as they are, so the result doesn't depend on the locale.
std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

}  // namespace

bool is_database_copy_name(std::string_view name) {
  if (!is_valid_utf8(name)) return false;
  const std::string lower = ascii_lowered(name);
  // The comparison uses the lowered name, so "KESTRY.DB" counts as the database itself, not as a
  // copy.
  return lower != kDbFileName && lower.starts_with("kestry") && lower.ends_with(".db");
}

bool has_database_copies(const std::string& workspace) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(fs::path(workspace) / kKestryDirName, ec);
  // A missing or unreadable directory sets `ec`, which ends the loop without an exception and
  // answers false.
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (!it->is_regular_file(kind_ec)) continue;
    if (is_database_copy_name(it->path().filename().string())) return true;
  }
  return false;
}

bool detect_external_changes(const std::string& workspace) {
  if (has_unread_oplogs(workspace)) return true;
  if (is_vault_holder_active(workspace) && db_file_changed_externally(workspace)) return true;
  return has_database_copies(workspace);
}

}  // namespace kestry::db
