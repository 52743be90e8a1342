/*
 * Finds each attachment a name by trying the stored one and then numbered ones, against the names
 * already claimed and the files in the folder. Nothing is written here, so the claimed names alone
 * keep attachments apart until their files exist.
 */
#include "importer/asset_names.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "importer/title_rule.h"

namespace kestry::importer {
namespace fs = std::filesystem;
namespace {

bool file_holds(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  // Comparing sizes first avoids reading a file that cannot match.
  if (fs::file_size(path, ec) != bytes.size() || ec) return false;
  std::ifstream in(path, std::ios::binary);
  std::string data(bytes.size(), '\0');
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  return data == bytes;
}

}  // namespace

std::string numbered_name(std::string_view name, unsigned long n) {
  const std::string_view stem = file_stem(name);
  const std::string suffix = " (" + std::to_string(n) + ")";
  return std::string(stem) + suffix + std::string(name.substr(stem.size()));
}

bool AssetNames::is_free(const std::string& name, std::string_view bytes) {
  // Comes before any comparison of bytes, so two identical attachments of one import still get
  // separate names.
  if (used_.contains(name)) return false;
  if (!folder_) return true;
  std::error_code ec;
  const fs::path path = *folder_ / name;
  // symlink_status looks at a link itself, so even a dangling link occupies its name, and not
  // being a regular file it is never taken as a match.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || !file_holds(path, bytes)) return false;
  kept_.insert(name);
  return true;
}

std::string AssetNames::claim(const std::string& stored_name, std::string_view bytes) {
  std::string name = stored_name;
  // Numbers are added to the stored name, not to the last try, giving "a (2).png" rather than "a
  // (1) (2).png".
  for (unsigned long n = 1; !is_free(name, bytes); ++n) name = numbered_name(stored_name, n);
  used_.insert(name);
  return name;
}

}  // namespace kestry::importer
