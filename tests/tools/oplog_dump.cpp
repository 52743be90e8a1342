// kestry-oplog-dump FILE [KEY]: prints the entries of one op-log file, one JSON line each, in
// file order, then "consumed <n> of <size>". KEY, 64 hexadecimal digits, opens sealed frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "sync/oplog_frame.h"

int main(int argc, char** argv) {
  using namespace kestry;
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: kestry-oplog-dump FILE [KEY]\n";
    return 2;
  }
  std::vector<std::uint8_t> key;
  if (argc == 3) {
    const std::string hex = argv[2];
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      key.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
  }
  auto file = read_file_if_present(argv[1]);
  if (!file || !*file) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string& bytes = (*file)->bytes;
  const sync::FrameDecode read =
      sync::decode_oplog_frames(bytes, key.empty() ? sync::FrameKey{} : sync::FrameKey{key});
  for (const auto& entry : read.entries) std::cout << sync::serialize_oplog_entry(entry) << "\n";
  std::cout << "consumed " << read.consumed << " of " << bytes.size() << "\n";
  return 0;
}
