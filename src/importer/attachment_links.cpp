/*
 * Fills two maps that hold positions in one list of references, then scans note text and swaps
 * each parenthesised target that a map knows for its reference. The path map is asked before the
 * name map. An import's images have to be added before its notes are rewritten, since a target
 * unknown at that moment stays in the text as written.
 */
#include "importer/attachment_links.h"

#include <algorithm>

#include "importer/path_parts.h"

namespace kestry::importer {
namespace {

constexpr std::string_view kAssetsPrefix = "assets/";
// A target may spell its way to a picture with "./" and "../": it may be this much longer than
// the longest name.
constexpr std::size_t kPathSlack = 1024;

}  // namespace

void AttachmentLinks::name_key(std::string key, std::size_t index) {
  // Measured before the key is moved away; rewrite sizes its search for a closing parenthesis by
  // this length.
  longest_key_ = std::max(longest_key_, key.size());
  by_name_[std::move(key)] = index;
}

void AttachmentLinks::add(std::string_view source_name, std::string_view file_name,
                          std::string_view stored_name, std::string reference) {
  const std::size_t index = references_.size();
  references_.push_back(std::move(reference));
  name_key(std::string(file_name), index);
  name_key(std::string(kAssetsPrefix) + std::string(file_name), index);
  name_key(std::string(stored_name), index);
  name_key(std::string(kAssetsPrefix) + std::string(stored_name), index);
  std::string path = normalized_source_path(source_name);
  if (!path.empty()) {
    longest_key_ = std::max(longest_key_, path.size());
    by_path_[std::move(path)] = index;
  }
}

const std::string* AttachmentLinks::resolve(std::string_view target,
                                            std::string_view note_folder) const {
  const std::string folder(note_folder);
  auto in_folder = [&](std::string_view relative) -> const std::string* {
    const std::string joined =
        normalized_source_path(folder.empty() ? std::string(relative)
                                              : folder + "/" + std::string(relative));
    if (joined.empty()) return nullptr;
    auto it = by_path_.find(joined);
    return it == by_path_.end() ? nullptr : &references_[it->second];
  };
  if (const std::string* found = in_folder(target)) return found;
  // Tries again without the prefix, so in folder "Page" the link "assets/a.png" also finds an
  // image stored under the path "Page/a.png".
  if (target.starts_with(kAssetsPrefix)) {
    if (const std::string* found = in_folder(target.substr(kAssetsPrefix.size()))) return found;
  }
  auto it = by_name_.find(std::string(target));
  return it == by_name_.end() ? nullptr : &references_[it->second];
}

std::string AttachmentLinks::rewrite(std::string_view content, std::string_view note_path) const {
  if (references_.empty()) return std::string(content);
  const std::string_view folder = parent_part(note_path);
  // Bounds how far each "(" looks ahead, so that a long line full of unclosed ones is not scanned
  // to its end for each of them. With a longest key of 20, targets of up to 1044 bytes are tried.
  const std::size_t reach = longest_key_ + kPathSlack;
  std::string out;
  out.reserve(content.size());
  std::size_t copied = 0;
  std::size_t open = content.find('(');
  while (open != std::string_view::npos) {
    std::size_t next = open + 1;
    const std::size_t limit = std::min(content.size(), open + 2 + reach);
    for (std::size_t close = open + 1; close < limit; ++close) {
      const char c = content[close];
      if (c == '\n') break;
      if (c != ')') continue;
      // A target that leads nowhere does not end the search: for "(a(1).png)" the target "a(1" is
      // tried first, then "a(1).png".
      if (const std::string* reference = resolve(content.substr(open + 1, close - open - 1), folder)) {
        out.append(content.substr(copied, open + 1 - copied));
        out += *reference;
        out += ')';
        copied = close + 1;
        next = close + 1;
        break;
      }
    }
    open = content.find('(', next);
  }
  out.append(content.substr(copied));
  return out;
}

}  // namespace kestry::importer
