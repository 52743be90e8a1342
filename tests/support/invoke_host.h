// The headless host as scripts use it: JSON lines piped into a fresh kestry-invoke, JSON lines
// out. Each run gets its own data folder unless the test passes one to share between runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/json.h"
#include "support/temp_dir.h"

namespace kestry::test {

struct HostRun {
  int status = -1;
  std::vector<Json> lines;  // standard output, every line parsed as JSON
  std::string errors;       // standard error, as written
};

inline HostRun run_host(const std::string& input, const std::filesystem::path& data_dir) {
  TempDir out_dir("kestry-invoke-out");
  const auto out = out_dir.path() / "out.jsonl";
  const auto err = out_dir.path() / "err.txt";
  const std::string command = "LOCALAPPDATA='" + data_dir.string() + "' '" +
                              KESTRY_BINARY_DIR "/kestry-invoke' > '" + out.string() + "' 2> '" +
                              err.string() + "'";
  HostRun run;
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return run;
  std::fwrite(input.data(), 1, input.size(), pipe);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    auto parsed = parse_json(line);
    EXPECT_TRUE(parsed) << "not a JSON line: " << line;
    if (parsed) run.lines.push_back(std::move(*parsed));
  }
  std::ifstream errors(err, std::ios::binary);
  run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
  return run;
}

// A run with a data folder of its own, removed afterwards.
inline HostRun run_host(const std::string& input) {
  TempDir dir("kestry-invoke");
  return run_host(input, dir.path() / "data");
}

}  // namespace kestry::test
