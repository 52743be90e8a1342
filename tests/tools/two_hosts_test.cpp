// Two headless hosts, two processes, on one workspace at once: each creates, saves, renames
// and deletes pages of its own while the other holds the database. A command may fail while
// the other host writes, but every change answered with success is there afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "support/file_text.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// Starts two host processes from two threads over one data folder, feeds each a script of page
// commands, then opens the database directly and holds it against the answers. Page ids and texts
// are computed from host name, chain number and step alone, so the check rebuilds what a script
// sent instead of storing it. Answer ids join the two halves: a script line carries chain *
// step_count + step, and the check looks up that step's outcome under the same number.
constexpr int kChains = 30;

// One page's life in one host: created, saved, renamed, saved again and, for every other
// page, deleted. Each step's answer id is the chain's base plus the step.
enum Step { create, first_save, rename, second_save, remove, step_count };

std::string old_id(const std::string& host, int chain) {
  return host + "-page-" + std::to_string(chain);
}
std::string new_id(const std::string& host, int chain) {
  return host + "-moved-" + std::to_string(chain);
}
// The step number in the first line makes the two saves of one page differ, so a lost second save
// shows up as old content. Whole lines are appended until the text reaches at least 98304 bytes.
std::string content(const std::string& host, int chain, Step step) {
  // Large enough that a save's commit and checkpoint overlap the other host's work.
  std::string text = host + " " + std::to_string(chain) + " " + std::to_string(step) + "\n";
  while (text.size() < 96 * 1024) text += "a line of words that fills the page #tag\n";
  return text;
}

// Both hosts use the same range of ids, which is harmless because their answers are kept apart.
// Chain 3 has base 15, so its create is 15 and its delete is 19.
std::string script_of(const std::string& host) {
  std::string script;
  auto line = [&](const std::string& name, Json args, int id) {
    script += dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
  };
  for (int chain = 0; chain < kChains; ++chain) {
    const int base = chain * step_count;
    line("create_note", {{"relativePath", old_id(host, chain)}, {"isFolder", false}},
         base + create);
    line("save_note",
         {{"relativePath", old_id(host, chain)}, {"content", content(host, chain, first_save)}},
         base + first_save);
    line("rename_note",
         {{"oldRelativePath", old_id(host, chain)}, {"newRelativePath", new_id(host, chain)}},
         base + rename);
    line("save_note",
         {{"relativePath", new_id(host, chain)}, {"content", content(host, chain, second_save)}},
         base + second_save);
    // Even chains leave this id unused, which keeps the numbering regular and leaves pages behind
    // whose content can be checked.
    if (chain % 2 == 1) line("delete_note", {{"relativePath", new_id(host, chain)}}, base + remove);
  }
  return script;
}

class TwoHosts : public testing::TestWithParam<bool> {};

TEST_P(TwoHosts, NoSuccessIsAnsweredForAChangeThatIsNotThere) {
  const bool mirroring = GetParam();
  test::TempDir dir("kestry-two-hosts");
  const fs::path root = dir.path() / "ws";
  const fs::path data = dir.path() / "data";
  std::string setup = dump_json(Json{{"cmd", "initialize_new_workspace"},
                                     {"args", {{"workspacePath", root.string()}}}}) +
                      "\n";
  // The setup run ends before either host starts, so both find the workspace and this setting
  // through the data folder; their own scripts name neither.
  setup +=
      dump_json(Json{
          {"cmd", "save_settings"},
          {"args",
           {{"settings", {{"markdownGenerationFrequency", mirroring ? "normal" : "none"}}}}}}) +
      "\n";
  ASSERT_EQ(test::run_host(setup, data).status, 0);

  const std::vector<std::string> hosts{"a", "b"};
  std::map<std::string, test::HostRun> runs;
  {
    std::vector<std::thread> threads;
    // Both keys are inserted before any thread runs. Inserting into the map from two threads would
    // be a data race; this way each thread only finds and assigns its own element.
    for (const std::string& host : hosts) runs[host];
    for (const std::string& host : hosts) {
      threads.emplace_back([&, host] { runs[host] = test::run_host(script_of(host), data); });
    }
    // Joining comes before the answers and the database are read, and before the vector goes:
    // destroying a joinable thread ends the program.
    for (auto& t : threads) t.join();
  }

  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  ASSERT_TRUE(conn);
  std::map<std::string, std::string> rows;
  for (auto& [id, text] :
       db::query_list_skipping(*conn, "SELECT id, content FROM pages", {},
                               [](db::Row& r) { return std::make_pair(r.text(0), r.text(1)); })) {
    rows[id] = text;
  }
  // Without a text only the row's existence is checked. With one, the row must match exactly and,
  // when mirroring, so must the Markdown file built from it.
  auto has_page = [&](const std::string& id, const std::optional<std::string>& text) {
    auto row = rows.find(id);
    if (row == rows.end()) return ::testing::AssertionFailure() << id << ": no row";
    if (text && row->second != *text) return ::testing::AssertionFailure() << id << ": old content";
    if (text && mirroring) {
      const std::string file = test::read_file_text(root / (id + ".md"));
      if (file != format::build_cover_front_matter(format::html_to_markdown(*text), std::nullopt,
                                                   "restricted"))
        return ::testing::AssertionFailure() << id << ": the mirror file differs";
    }
    return ::testing::AssertionSuccess();
  };
  auto has_no_page = [&](const std::string& id) {
    if (rows.count(id)) return ::testing::AssertionFailure() << id << ": the row is there";
    if (fs::exists(root / (id + ".md")))
      return ::testing::AssertionFailure() << id << ": the file is there";
    return ::testing::AssertionSuccess();
  };

  // These totals are only printed, since how many commands fail depends on how the two hosts
  // overlap.
  int successes = 0, errors = 0;
  for (const std::string& host : hosts) {
    const test::HostRun& run = runs[host];
    EXPECT_EQ(run.status, 0);
    std::map<int, bool> ok;
    for (const Json& line : run.lines) {
      if (!line.contains("id")) continue;
      // A step that was never answered has no entry here, and the lookup below then yields false,
      // so it counts as failed.
      ok[line["id"].get<int>()] = line.value("ok", false);
      ++(line.value("ok", false) ? successes : errors);
    }
    for (int chain = 0; chain < kChains; ++chain) {
      auto done = [&](Step step) { return ok[chain * step_count + step]; };
      const std::string from = old_id(host, chain), to = new_id(host, chain);
      // The last step that succeeded says what must be there; a failed one changes nothing.
      if (chain % 2 == 1 && done(remove)) {
        EXPECT_TRUE(has_no_page(to));
        EXPECT_TRUE(has_no_page(from));
      } else if (done(second_save)) {
        EXPECT_TRUE(has_page(to, content(host, chain, second_save)));
      } else if (done(rename)) {
        // If the first save failed but the rename succeeded, no content is known for the page, so
        // only its row is required.
        EXPECT_TRUE(has_page(
            to, done(first_save) ? std::optional(content(host, chain, first_save)) : std::nullopt));
        EXPECT_TRUE(has_no_page(from));
      } else if (done(first_save)) {
        EXPECT_TRUE(has_page(from, content(host, chain, first_save)));
      } else if (done(create)) {
        EXPECT_TRUE(has_page(from, std::nullopt));
      }
    }
  }
  std::printf("two hosts: %d successes, %d errors\n", successes, errors);
}

INSTANTIATE_TEST_SUITE_P(Mirroring, TwoHosts, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

}  // namespace
}  // namespace kestry
