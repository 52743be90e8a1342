// The name each attachment's copy takes in the workspace's assets folder: its stored name, or
// "name (1).ext", "name (2).ext" ... when another attachment of the import has taken it or a
// different file is already there (an identical one is simply kept).
//
// Thread-safety: one import's, on one thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kestry::importer {

class AssetNames {
 public:
  // Without a folder (the vault case) only the import's own names count.
  explicit AssetNames(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

  std::string claim(const std::string& stored_name, std::string_view bytes);
  // Whether the name's file already holds these bytes (nothing to write).
  bool already_there(const std::string& name) const { return kept_.contains(name); }

 private:
  bool is_free(const std::string& name, std::string_view bytes);

  std::optional<std::filesystem::path> folder_;
  std::unordered_set<std::string> used_;
  std::unordered_set<std::string> kept_;
};

// "image.png", 1 -> "image (1).png"; "README", 2 -> "README (2)".
std::string numbered_name(std::string_view name, unsigned long n);

}  // namespace kestry::importer
