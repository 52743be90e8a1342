// Whole-file text for tests: read what a command wrote, write what it should find.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kestry::test {

inline std::string read_file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Makes the folders above `path` first.
inline void put_file_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  write_file_text(path, text);
}

}  // namespace kestry::test
