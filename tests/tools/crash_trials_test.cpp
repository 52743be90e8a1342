// The headless host killed (SIGKILL) at random points of page saves, settings saves and
// manifest writes, with Markdown mirroring switched off and on as it runs. After each kill the
// workspace is checked as the next start would find it: the database passes its integrity
// check; every acknowledged write is there, exactly, in its row and (when mirroring was on for
// it) in its mirror file; no file is torn; no mirror is newer than its row.
//
// KESTRY_CRASH_TRIALS sets the number of trials (200 by default, shared by the two starting
// modes); KESTRY_CRASH_SEED repeats a run's choices (the timing still varies).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "support/file_text.h"
#include "support/host_process.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 3;
constexpr int kCommandsPerTrial = 24;
constexpr size_t kMaxPageBytes = 48 * 1024;
constexpr int kMaxKillDelayMicros = 4000;

int env_number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The one version a write leaves; its first line names it, so a row or a file that holds it
// can be traced back to its write and compared with the whole text.
struct Version {
  int trial = 0;
  int seq = 0;
  size_t size = 0;

  std::string label() const { return "t" + std::to_string(trial) + " s" + std::to_string(seq); }
};

std::string page_text(int page, const Version& v) {
  std::string text = "P" + std::to_string(page) + " " + v.label() + "\n";
  for (int line = 0; text.size() < v.size; ++line) {
    text += "line " + std::to_string(line) + " of " + v.label() + " with a #tag" +
            std::to_string(line % 7) + " and some words\n";
  }
  return text;
}

std::string mirror_text(const std::string& content) {
  return format::build_cover_front_matter(format::html_to_markdown(content), std::nullopt,
                                          "restricted");
}

// What one key (a page, the user name, the mirroring mode) has been given, oldest first, and
// the oldest version the workspace may still hold.
template <class V>
struct History {
  std::vector<V> versions;
  int floor = -1;  // index of the last version known to be there; -1: none yet

  int find(const std::string& label) const {
    for (int i = static_cast<int>(versions.size()) - 1; i >= 0; --i) {
      if (versions[i].label() == label) return i;
    }
    return -2;
  }
};

struct Mode {
  std::string name;  // "normal" or "none"
  int trial = 0;
  int seq = 0;
  std::string label() const { return name; }
};

struct Command {
  enum Kind { save, rename_user, switch_mode } kind;
  int page = 0;
  bool mirroring = false;  // the mode the command runs under
};

struct Tally {
  int trials = 0;
  int acknowledged = 0;
  int losses = 0;
  int faults = 0;
  std::vector<std::string> first_faults;

  void fault(const std::string& what) {
    if (++faults <= 20) first_faults.push_back(what);
  }
};

class CrashTrials : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    root_ = dir_.path() / "ws";
    test::HostRun setup =
        test::run_host(dump_json(Json{{"cmd", "initialize_new_workspace"},
                                      {"args", {{"workspacePath", root_.string()}}}}) +
                           "\n",
                       data());
    ASSERT_EQ(setup.status, 0);
    mode_.versions.push_back(Mode{GetParam() ? "normal" : "none", -1, 0});
    mode_.floor = 0;
    std::string script = settings_line(Json{{"markdownGenerationFrequency", mode_name()}}, 1);
    for (int page = 0; page < kPages; ++page) {
      pages_[page].versions.push_back(Version{-1, page, 0});
      script += command_line("create_note", {{"relativePath", page_id(page)}, {"isFolder", false}},
                             2 + page);
      script += command_line(
          "save_note",
          {{"relativePath", page_id(page)}, {"content", page_text(page, pages_[page].versions[0])}},
          10 + page);
    }
    users_.versions.push_back(Version{-1, 0, 0});
    script += settings_line(Json{{"username", users_.versions[0].label()}}, 20);
    test::HostRun first = test::run_host(script, data());
    ASSERT_EQ(first.status, 0);
    for (const Json& line : first.lines) ASSERT_TRUE(line.value("ok", false)) << dump_json(line);
    for (auto& [page, history] : pages_) history.floor = 0;
    users_.floor = 0;
  }

  fs::path data() const { return dir_.path() / "data"; }
  static std::string page_id(int page) { return "P" + std::to_string(page); }
  const std::string& mode_name() const { return mode_.versions[mode_.floor].name; }

  static std::string command_line(const std::string& name, Json args, int id) {
    return dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
  }
  static std::string settings_line(Json settings, int id) {
    return command_line("save_settings", {{"settings", std::move(settings)}}, id);
  }

  // One trial: a script of random writes, the host killed at a random point of it, then the
  // check of what it left.
  void run_trial(int trial, std::mt19937& random, Tally& tally) {
    std::string script;
    std::vector<Command> commands;
    bool mirroring = mode_name() != "none";
    const int mode_start = static_cast<int>(mode_.versions.size());
    for (int seq = 0; seq < kCommandsPerTrial; ++seq) {
      const int pick = static_cast<int>(random() % 20);
      if (pick < 14) {
        const int page = static_cast<int>(random() % kPages);
        const Version v{trial, seq, random() % kMaxPageBytes};
        pages_[page].versions.push_back(v);
        script += command_line(
            "save_note", {{"relativePath", page_id(page)}, {"content", page_text(page, v)}}, seq);
        commands.push_back({Command::save, page, mirroring});
      } else if (pick < 17) {
        users_.versions.push_back(Version{trial, seq, 0});
        script += settings_line(Json{{"username", users_.versions.back().label()}}, seq);
        commands.push_back({Command::rename_user, 0, mirroring});
      } else {
        mirroring = !mirroring;
        mode_.versions.push_back(Mode{mirroring ? "normal" : "none", trial, seq});
        script +=
            settings_line(Json{{"markdownGenerationFrequency", mode_.versions.back().name}}, seq);
        commands.push_back({Command::switch_mode, 0, mirroring});
      }
    }

    const int kill_after = static_cast<int>(random() % (kCommandsPerTrial + 1));
    const int delay = static_cast<int>(random() % kMaxKillDelayMicros);
    std::vector<bool> acked(kCommandsPerTrial, false);
    {
      test::HostProcess host(script, data());
      int answers = 0;
      auto take = [&](const Json& line) {
        if (!line.contains("id")) return;
        const int seq = line["id"].get<int>();
        if (line.value("ok", false)) {
          acked[seq] = true;
          ++tally.acknowledged;
        } else {
          tally.fault("trial " + std::to_string(trial) + ": command " + std::to_string(seq) +
                      " answered " + dump_json(line));
        }
        ++answers;
      };
      while (answers < kill_after) {
        auto line = host.next_line();
        if (!line) break;
        take(*line);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      host.kill();
      // What the host answered before it died is acknowledged too.
      while (auto line = host.next_line()) take(*line);
      host.wait();
    }
    ++tally.trials;

    // Each command's version index, and the last acknowledged version of each key.
    std::map<int, int> next_version;
    for (auto& [page, history] : pages_) {
      int first = static_cast<int>(history.versions.size());
      while (first > 0 && history.versions[first - 1].trial == trial) --first;
      next_version[page] = first;
    }
    int next_user = static_cast<int>(users_.versions.size());
    while (next_user > 0 && users_.versions[next_user - 1].trial == trial) --next_user;
    int next_mode = mode_start;
    int last_mode_ack = -1;
    std::map<int, int> acked_page, acked_mirror;
    int acked_user = -1;
    for (int seq = 0; seq < kCommandsPerTrial; ++seq) {
      const Command& c = commands[seq];
      const int index = c.kind == Command::save          ? next_version[c.page]++
                        : c.kind == Command::rename_user ? next_user++
                                                         : next_mode++;
      if (!acked[seq]) continue;
      if (c.kind == Command::save) {
        acked_page[c.page] = index;
        if (c.mirroring) acked_mirror[c.page] = index;
      } else if (c.kind == Command::rename_user) {
        acked_user = index;
      } else {
        last_mode_ack = index;
      }
    }

    check_database(trial, acked_page, acked_mirror, tally);
    check_settings(trial, acked_user, tally);
    check_manifest(trial, mode_start, last_mode_ack, tally);
  }

  void check_database(int trial, const std::map<int, int>& acked_page,
                      const std::map<int, int>& acked_mirror, Tally& tally) {
    const std::string at = "trial " + std::to_string(trial) + ": ";
    auto conn = db::Connection::open((root_ / ".kestry" / "kestry.db").string());
    if (!conn) {
      tally.fault(at + "the database does not open: " + conn.message());
      return;
    }
    const auto integrity = db::query_text_list(*conn, "PRAGMA integrity_check", {});
    if (integrity != std::vector<std::string>{"ok"}) {
      tally.fault(at + "integrity check: " + (integrity.empty() ? "no answer" : integrity[0]));
    }
    std::map<std::string, std::string> rows;
    for (auto& [id, content] :
         db::query_list_skipping(*conn, "SELECT id, content FROM pages", {},
                                 [](db::Row& r) { return std::make_pair(r.text(0), r.text(1)); })) {
      rows[id] = content;
    }
    for (auto& [page, history] : pages_) {
      const std::string id = page_id(page);
      int floor = history.floor;
      if (auto it = acked_page.find(page); it != acked_page.end())
        floor = std::max(floor, it->second);
      // The row: a whole version, no older than the last one known to be there.
      int row_index = -2;
      if (auto it = rows.find(id); it == rows.end()) {
        tally.fault(at + id + ": the row is gone");
        ++tally.losses;
      } else {
        const std::string& content = it->second;
        const std::string first_line = content.substr(0, content.find('\n'));
        row_index = history.find(first_line.substr(first_line.find(' ') + 1));
        if (row_index < 0 || content != page_text(page, history.versions[row_index])) {
          tally.fault(at + id + ": the row holds no whole version: " + first_line);
          ++tally.losses;
        } else if (row_index < floor) {
          tally.fault(at + id + ": the row went back from " + history.versions[floor].label() +
                      " to " + first_line);
          ++tally.losses;
        } else {
          history.floor = row_index;
        }
      }
      // The mirror file: a whole version, no newer than the row, no older than the last one
      // acknowledged with mirroring on.
      const fs::path file = root_ / (id + ".md");
      int mirror_floor = mirror_floors_.count(page) ? mirror_floors_[page] : -1;
      if (auto it = acked_mirror.find(page); it != acked_mirror.end())
        mirror_floor = std::max(mirror_floor, it->second);
      if (!fs::exists(file)) {
        if (mirror_floor >= 0) {
          tally.fault(at + id + ": the mirror file is gone");
          ++tally.losses;
        }
        continue;
      }
      const std::string text = test::read_file_text(file);
      const std::string first_line = text.substr(0, text.find('\n'));
      const int file_index = history.find(first_line.substr(first_line.find(' ') + 1));
      if (file_index < 0 || text != mirror_text(page_text(page, history.versions[file_index]))) {
        tally.fault(at + id + ": the mirror is torn: " + first_line);
        continue;
      }
      if (row_index >= 0 && file_index > row_index) {
        tally.fault(at + id + ": the mirror " + first_line + " is newer than its row " +
                    history.versions[row_index].label());
      }
      if (file_index < mirror_floor) {
        tally.fault(at + id + ": the mirror went back to " + first_line);
        ++tally.losses;
      }
      mirror_floors_[page] = std::max(mirror_floor, file_index);
    }
  }

  void check_settings(int trial, int acked_user, Tally& tally) {
    const std::string at = "trial " + std::to_string(trial) + ": ";
    const std::string text = test::read_file_text(data() / "kestry" / "kestry-config.json");
    auto config = parse_json(text);
    if (!config || !config->is_object()) {
      tally.fault(at + "the configuration is torn: " + text.substr(0, 80));
      return;
    }
    const int floor = std::max(users_.floor, acked_user);
    const int index = users_.find(config->value("username", std::string()));
    if (index < 0) {
      tally.fault(at + "the user name is none that was saved");
      ++tally.losses;
    } else if (index < floor) {
      tally.fault(at + "the user name went back");
      ++tally.losses;
    } else {
      users_.floor = index;
    }
  }

  // The manifest's mode is the last acknowledged switch's or a later one's of this trial (the
  // trial's starting mode when no switch was acknowledged).
  void check_manifest(int trial, int mode_start, int last_mode_ack, Tally& tally) {
    const std::string at = "trial " + std::to_string(trial) + ": ";
    const std::string text = test::read_file_text(root_ / ".kestry" / "workspace.json");
    auto manifest = parse_json(text);
    if (!manifest || !manifest->is_object()) {
      tally.fault(at + "the manifest is torn: " + text.substr(0, 80));
      return;
    }
    const std::string found = manifest->value("markdownMirroring", std::string("none"));
    const int from = last_mode_ack >= 0 ? last_mode_ack : mode_.floor;
    for (int i = static_cast<int>(mode_.versions.size()) - 1; i >= from; --i) {
      if (i != mode_.floor && i < mode_start) continue;
      if (mode_.versions[i].name == found) {
        mode_.floor = i;
        return;
      }
    }
    tally.fault(at + "the mirroring mode " + found + " was not the last one acknowledged");
    ++tally.losses;
  }

  test::TempDir dir_{"kestry-crash"};
  fs::path root_;
  std::map<int, History<Version>> pages_;
  std::map<int, int> mirror_floors_;
  History<Version> users_;
  History<Mode> mode_;
};

TEST_P(CrashTrials, EveryAcknowledgedWriteOutlivesAKill) {
  const int trials = (env_number("KESTRY_CRASH_TRIALS", 200) + 1) / 2;
  const unsigned seed = static_cast<unsigned>(
      env_number("KESTRY_CRASH_SEED", static_cast<int>(std::random_device()() & 0x7fffffff)));
  std::mt19937 random(seed + (GetParam() ? 1 : 0));
  Tally tally;
  for (int trial = 0; trial < trials && !HasFatalFailure(); ++trial)
    run_trial(trial, random, tally);
  std::printf("crash trials: %d, acknowledged writes: %d, losses: %d, faults: %d (seed %u)\n",
              tally.trials, tally.acknowledged, tally.losses, tally.faults, seed);
  EXPECT_EQ(tally.losses, 0);
  EXPECT_EQ(tally.faults, 0);
  for (const std::string& fault : tally.first_faults) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Mirroring, CrashTrials, testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "StartingOn" : "StartingOff";
                         });

}  // namespace
}  // namespace kestry
