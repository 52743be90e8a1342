// The path guard's reads of one workspace, kept for a run of many checks (the thousands of page
// ids of an import): each entry is examined once and each canonical form made once, so a check
// the earlier ones already answered touches no file.
//
// The answers are those of fresh reads as long as the tree changes only by plain files and
// folders made inside the workspace, as page writes make them: the guard's verdict on an entry
// made that way is the verdict on the folder it was made in. After any other change, `forget`.
//
// Thread-safety: one instance per run, on the run's thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "workspace/path_guard.h"

namespace kestry::workspace {

class RememberedTreeReads final : public TreeReads {
 public:
  Presence presence(const std::filesystem::path& path) override;
  std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) override;

  void forget();

 private:
  FreshTreeReads fresh_;
  std::unordered_map<std::string, Presence> presence_;
  std::unordered_map<std::string, std::optional<std::filesystem::path>> canonical_;
};

}  // namespace kestry::workspace
