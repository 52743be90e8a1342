/*
 * Answers the guard's questions from two maps keyed by the path's text, and asks the file system
 * only for a path not seen since the last `forget`.
 */
#include "workspace/remembered_tree_reads.h"

namespace kestry::workspace {

TreeReads::Presence RememberedTreeReads::presence(const std::filesystem::path& path) {
  if (auto known = presence_.find(path.native()); known != presence_.end()) return known->second;
  const Presence found = fresh_.presence(path);
  presence_.emplace(path.native(), found);
  return found;
}

std::optional<std::filesystem::path> RememberedTreeReads::canonical(
    const std::filesystem::path& path) {
  if (auto known = canonical_.find(path.native()); known != canonical_.end()) return known->second;
  std::optional<std::filesystem::path> made = fresh_.canonical(path);
  // A failure is remembered too, so a missing path is not examined again.
  canonical_.emplace(path.native(), made);
  return made;
}

void RememberedTreeReads::forget() {
  presence_.clear();
  canonical_.clear();
}

}  // namespace kestry::workspace
