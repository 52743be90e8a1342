// Pages created, saved and renamed through the headless host leave their entries, in order, in
// the device's own op-log file, as the dump tool prints them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/sha256.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// Commands carry no id, so the test checks all output lines together and does not look up single
// answers.
std::string command_line(const std::string& name, Json args) {
  return dump_json(Json{{"cmd", name}, {"args", std::move(args)}}) + "\n";
}

// Runs the dump tool through the shell and returns its output lines; the quotes keep paths with
// spaces whole. If the pipe cannot be opened the list is empty, which the caller's ASSERT_FALSE
// catches.
std::vector<std::string> dump(const fs::path& file) {
  const std::string command = "'" KESTRY_BINARY_DIR "/kestry-oplog-dump' '" + file.string() + "'";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  std::string line;
  // Reading by character sets no limit on line length, and c is an int so that EOF stays distinct
  // from every byte.
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
    } else {
      lines.push_back(line);
      line.clear();
    }
  }
  // The tool exits with 1 when it cannot read the file, which would show here.
  EXPECT_EQ(::pclose(pipe), 0);
  return lines;
}

TEST(OplogHost, PageCommandsLeaveTheirEntriesInOrder) {
  test::TempDir dir;
  const fs::path root = dir.path() / "ws";
  std::string script = command_line("initialize_new_workspace", {{"workspacePath", root.string()}});
  script += command_line("create_note", {{"relativePath", "Plan"}, {"isFolder", false}});
  script += command_line("save_note", {{"relativePath", "Plan"}, {"content", "<p>first</p>"}});
  script += command_line("create_note", {{"relativePath", "Archive"}, {"isFolder", true}});
  script += command_line("rename_note",
                         {{"oldRelativePath", "Plan"}, {"newRelativePath", "Archive/Plan"}});
  const test::HostRun run = test::run_host(script, dir.path() / "data");
  ASSERT_EQ(run.status, 0) << run.errors;
  // Lines without an "ok" member pass by default; only an explicit false fails.
  for (const Json& line : run.lines) EXPECT_EQ(line.value("ok", true), true) << dump_json(line);

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root / ".kestry" / "oplog")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  // The file is named after the device: "dev_" and twelve more characters.
  const std::string device = files[0].stem().string();
  EXPECT_TRUE(device.starts_with("dev_")) << device;
  EXPECT_EQ(device.size(), 16u);

  const std::vector<std::string> lines = dump(files[0]);
  ASSERT_FALSE(lines.empty());
  // Equal numbers mean the decoder got through the whole file and left no tail behind.
  EXPECT_EQ(lines.back(), "consumed " + std::to_string(fs::file_size(files[0])) + " of " +
                              std::to_string(fs::file_size(files[0])));
  std::vector<std::string> kinds;
  std::vector<Json> ops;
  std::uint64_t seq = 0;
  std::string previous_hlc;
  // Stops one line short, because the last line is the summary and not JSON.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    auto entry = parse_json(lines[i]);
    ASSERT_TRUE(entry) << lines[i];
    EXPECT_EQ((*entry)["device_id"], device);
    // Numbers run 1, 2, 3 without gaps. Welcome's entries count too, as they are skipped only
    // after these checks.
    EXPECT_EQ((*entry)["seq"], ++seq);
    const std::string hlc = (*entry)["hlc"];
    // Clock values are compared as strings and must strictly grow; the first is compared with an
    // empty string.
    EXPECT_GT(hlc, previous_hlc);
    EXPECT_TRUE(hlc.ends_with("-" + device));
    previous_hlc = hlc;
    const Json op = (*entry)["op"];
    // The set-up's Welcome page is the workspace's own business; the script's pages follow it.
    if (op.value("relative_path", "") == "Welcome") continue;
    kinds.push_back(op["type"]);
    ops.push_back(op);
  }
  // Creating and saving a page both log an upsertNote.
  EXPECT_EQ(kinds, (std::vector<std::string>{"upsertNote", "upsertNote", "createFolder",
                                             "renameNoteOrFolder"}));
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0]["relative_path"], "Plan");
  EXPECT_EQ(ops[0]["base_hash"], nullptr);
  EXPECT_EQ(ops[1]["content"], "<p>first</p>");
  // A save names the content it replaces by hash, here what the create entry wrote; the create
  // itself had no base, hence null.
  EXPECT_EQ(ops[1]["base_hash"], sha256_hex(ops[0]["content"].get<std::string>()));
  EXPECT_EQ(ops[2]["relative_path"], "Archive");
  EXPECT_EQ(ops[3]["old_relative_path"], "Plan");
  EXPECT_EQ(ops[3]["new_relative_path"], "Archive/Plan");
}

}  // namespace
}  // namespace kestry
