// Where the links of imported notes to their pictures lead: each stored image is known by its
// file name and stored name (with and without "assets/"), and by its path in the source.
//
// A link target is first resolved against the note's own folder in the source, so that two
// page folders that each hold an "image.png" keep their own pictures; only then is a bare name
// looked up among all the names, where the image stored last under that name wins.
//
// Thread-safety: filled on one thread, then read-only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestry::importer {

class AttachmentLinks {
 public:
  // `source_name` is the attachment's name as the reader gave it (a path in the source).
  void add(std::string_view source_name, std::string_view file_name,
           std::string_view stored_name, std::string reference);

  // `content` with each "(target)" that leads to a stored image replaced by "(reference)", in one
  // pass over the text. `note_path` is the note's path in the source.
  std::string rewrite(std::string_view content, std::string_view note_path) const;

  bool empty() const { return references_.empty(); }

 private:
  const std::string* resolve(std::string_view target, std::string_view note_folder) const;
  void name_key(std::string key, std::size_t index);

  std::vector<std::string> references_;
  std::unordered_map<std::string, std::size_t> by_name_;
  std::unordered_map<std::string, std::size_t> by_path_;
  std::size_t longest_key_ = 0;
};

}  // namespace kestry::importer
