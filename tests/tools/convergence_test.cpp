// Devices that share a workspace through a file-syncing service converge. Each device is a
// headless host of its own (its clock, device id and read positions are its process's) with its
// own data folder and its own copy of the workspace folder. The devices edit, rename and delete
// notes at random while the test carries op-log files between the copies as a syncing service
// would: in random order, between the devices of one partition only, and now and then a file
// caught in the middle of a frame. Once every file has arrived everywhere and every device has
// synced until nothing more applies, all page tables are equal and no acknowledged edit is lost:
// each one is in the final text, in a conflict record, or older than a delete of its page.
//
// In the first run each device writes only to notes of its own names, so that it checks the
// carrying of entries (order, partitions, torn frames, moves of folders, deletes and
// re-creations) apart from the merging of concurrent edits. In the second every device also
// adds lines to a few notes that all of them write, which are never moved or deleted: their
// merges must reach one text whichever device merges, in whatever order the entries arrive.
// Those lines go at the end of the note. A line put anywhere is not enough: once a device has
// merged other devices' lines into its own and then puts a new line in front of them, a device
// that merges one of those lines against the older base meets the new line in the same stretch
// and orders them otherwise than a device that merged it earlier. The texts do not say which
// line was put in relation to which, so no pairwise merge can order them alike; the replay in
// order described below does, as every device then merges in the same order.
//
// In the third run every device also edits, moves and deletes the other devices' notes, so that
// edits meet concurrent moves (two devices moving one note to two places among them), deletes of
// the note or of its folder, and re-creations at its old path. The pages end alike because a
// database that receives an entry older than what it has applied replays every page operation
// in stamp order (sync/page_replay.h; these op-logs stay far below that replay's bound on their
// size); an edit that is missing must then have been taken by a newer delete of a path its note
// was at.
//
// KESTRY_CONVERGENCE_SEED repeats a run, KESTRY_CONVERGENCE_STEPS makes it longer (see
// bench/convergence_long.sh) and KESTRY_CONVERGENCE_LOG=1 writes every step to standard error.
// KESTRY_CONVERGENCE_OTHERS=1 lets the devices write to each other's notes in the first two runs
// as well. KESTRY_CONVERGENCE_ANYWHERE=1 puts the shared notes' lines at any place too; each line
// must still be kept, and kept once. KESTRY_CONVERGENCE_KEEP=DIR keeps the devices' folders of a
// failed run in DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "common/atomic_file.h"
#include "common/json.h"
#include "db/connection.h"
#include "db/query.h"
#include "support/file_text.h"
#include "support/host_process.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using Rng = std::mt19937_64;

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

std::string line_of(const std::string& cmd, const Json& args, int id) {
  return dump_json(Json{{"cmd", cmd}, {"args", args}, {"id", id}}) + "\n";
}

std::string bytes_of(const fs::path& file) {
  auto read = read_file_if_present(file);
  return read && *read ? (*read)->bytes : std::string();
}

// Written beside the target and moved over it, as syncing services put a file in place.
void put_file(const fs::path& target, std::string_view bytes) {
  const fs::path part = target.parent_path() / (".sync-part-" + target.filename().string());
  {
    std::FILE* f = std::fopen(part.c_str(), "wb");
    ASSERT_NE(f, nullptr) << part;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  fs::rename(part, target);
}

// id -> content of every page of a workspace copy.
std::map<std::string, std::string> page_table(const fs::path& root) {
  std::map<std::string, std::string> table;
  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  if (!conn) return table;
  for (auto& [id, text] :
       db::query_list_skipping(*conn, "SELECT id, content FROM pages", {},
                               [](db::Row& r) { return std::make_pair(r.text(0), r.text(1)); })) {
    table[id] = text;
  }
  return table;
}

std::vector<std::string> conflict_texts(const fs::path& root) {
  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  if (!conn) return {};
  std::vector<std::string> texts;
  for (auto& [local, remote] : db::query_list_skipping(
           *conn, "SELECT local_content, remote_content FROM _document_conflicts", {},
           [](db::Row& r) { return std::make_pair(r.text(0), r.text(1)); })) {
    texts.push_back(std::move(local));
    texts.push_back(std::move(remote));
  }
  return texts;
}

struct Device {
  int index = 0;
  fs::path data;
  fs::path root;
  std::unique_ptr<test::HostProcess> host;
  int calls = 0;
  int group = 0;  // devices of one partition exchange files
  // What the syncing service knows of each op-log file here: the version it holds (a file can
  // start again from nothing once its writer rotates it, so its length tells nothing) and the
  // bytes it last saw.
  struct Copy {
    uint64_t version = 0;
    std::string seen;
  };
  std::map<std::string, Copy> copies;

  fs::path oplogs() const { return sync::oplog_directory(root); }

  // The answer line of one command; events before it are passed over.
  Json call(const std::string& cmd, const Json& args = Json::object()) {
    const int id = ++calls;
    Json answer = Json{{"ok", false}, {"error", "host gone"}};
    if (host->send(line_of(cmd, args, id))) {
      while (auto line = host->next_line()) {
        if (line->contains("id") && (*line)["id"] == id) {
          answer = std::move(*line);
          break;
        }
      }
    }
    if (std::getenv("KESTRY_CONVERGENCE_LOG") != nullptr)
      std::fprintf(stderr, "device %d: %s %s -> %s\n", index, cmd.c_str(), dump_json(args).c_str(),
                   dump_json(answer).c_str());
    return answer;
  }
};

// An edit that the device answered with success: its own line in the page it saved.
struct Edit {
  std::string tag;
  std::string page;
  int device = 0;
};

class Convergence {
 public:
  Convergence(uint64_t seed, int device_count, bool shared, bool others)
      : rng_(seed), shared_(shared), others_(others || std::getenv("KESTRY_CONVERGENCE_OTHERS")) {
    const fs::path first_root = dir_.path() / "ws0";
    std::string setup =
        line_of("save_settings", {{"settings", {{"markdownGenerationFrequency", "none"}}}}, 1) +
        line_of("initialize_new_workspace", {{"workspacePath", first_root.string()}}, 2);
    const auto made = test::run_host(setup, dir_.path() / "data0");
    EXPECT_EQ(made.status, 0);
    for (int i = 0; i < device_count; ++i) {
      Device d;
      d.index = i;
      d.data = dir_.path() / ("data" + std::to_string(i));
      d.root = dir_.path() / ("ws" + std::to_string(i));
      if (i > 0) copy_workspace(first_root, d.root);
      d.host = std::make_unique<test::HostProcess>(d.data);
      devices_.push_back(std::move(d));
    }
    for (Device& d : devices_) {
      expect_ok(d,
                d.call("save_settings", {{"settings", {{"markdownGenerationFrequency", "none"}}}}));
      expect_ok(d, d.call("initialize_workspace", {{"workspacePath", d.root.string()}}));
    }
  }

  void step() {
    const int roll = pick(100);
    Device& d = devices_[pick(devices_.size())];
    if (roll < 40) return edit(d);
    if (roll < 47) return rename(d);
    if (roll < 52) return remove(d);
    if (roll < 80) return carry_file(d);
    if (roll < 95) return (void)sync(d);
    repartition();
  }

  // Every file everywhere, then sync rounds until a round applies nothing.
  void settle() {
    for (Device& d : devices_) d.group = 0;
    std::map<std::string, Device::Copy> newest;
    for (Device& d : devices_) {
      for (const auto& file : oplog_files(d)) {
        const Device::Copy& copy = look(d, file);
        if (ahead(copy, newest[file])) newest[file] = copy;
      }
    }
    for (Device& d : devices_) {
      fs::create_directories(d.oplogs());
      for (const auto& [file, copy] : newest) {
        if (bytes_of(d.oplogs() / file) != copy.seen) put_file(d.oplogs() / file, copy.seen);
        d.copies[file] = copy;
      }
    }
    for (int round = 0; round < 8; ++round) {
      uint64_t applied = 0;
      for (Device& d : devices_) applied += sync(d);
      if (applied == 0) return;
    }
    ADD_FAILURE() << "the devices still apply operations after eight sync rounds";
  }

  void stop() {
    for (Device& d : devices_) d.host->close_input();
    for (Device& d : devices_) EXPECT_EQ(d.host->wait(), 0) << "device " << d.index;
  }

  // The devices' folders, kept for a look after a failed run.
  void keep_in(const fs::path& place) const {
    fs::copy(dir_.path(), place, fs::copy_options::recursive);
    std::printf("convergence: the devices' folders are kept in %s\n", place.c_str());
  }

  void expect_converged() {
    const auto reference = page_table(devices_[0].root);
    for (size_t i = 1; i < devices_.size(); ++i) {
      const auto table = page_table(devices_[i].root);
      std::set<std::string> ids;
      for (const auto& [id, _] : reference) ids.insert(id);
      for (const auto& [id, _] : table) ids.insert(id);
      for (const auto& id : ids) {
        auto a = reference.find(id);
        auto b = table.find(id);
        if (a == reference.end() || b == table.end()) {
          ADD_FAILURE() << "page " << id << " only on device " << (a == reference.end() ? i : 0);
        } else if (a->second != b->second) {
          ADD_FAILURE() << "page " << id << " differs: device 0 holds\n"
                        << a->second << "\ndevice " << i << " holds\n"
                        << b->second;
        }
      }
    }
  }

  void expect_no_lost_edit() {
    std::vector<sync::OpLogEntry> entries;
    for (const auto& file : oplog_files(devices_[0])) {
      auto read = sync::decode_oplog_frames(bytes_of(devices_[0].oplogs() / file), {});
      for (auto& e : read.entries) entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.hlc < b.hlc; });
    std::vector<std::string> texts;
    for (const auto& [_, content] : page_table(devices_[0].root)) texts.push_back(content);
    const size_t page_texts = texts.size();
    for (Device& d : devices_) {
      for (auto& text : conflict_texts(d.root)) texts.push_back(std::move(text));
    }
    int kept = 0, deleted = 0;
    std::map<std::string, std::set<std::string>> moves;  // by page, worked out once
    for (const Edit& edit : edits_) {
      const std::string line = "<" + edit.tag + ">";
      if (std::any_of(texts.begin(), texts.end(),
                      [&](const std::string& t) { return t.find(line) != std::string::npos; })) {
        ++kept;
        for (size_t k = 0; k < page_texts; ++k) {
          const size_t at = texts[k].find(line);
          if (at != std::string::npos && texts[k].find(line, at + 1) != std::string::npos)
            ADD_FAILURE() << "edit " << edit.tag << " is kept twice in one page";
        }
        continue;
      }
      // The edit's own entry is the oldest that holds its line: every later one copied it.
      std::optional<std::string> hlc;
      for (const auto& e : entries) {
        const auto* upsert = std::get_if<db::UpsertNoteOp>(&e.op);
        if (upsert && upsert->content.find(line) != std::string::npos) {
          hlc = e.hlc;
          break;
        }
      }
      if (!hlc) {
        ADD_FAILURE() << "edit " << edit.tag << " on device " << edit.device
                      << " has no entry in any op-log";
        continue;
      }
      auto paths = moves.find(edit.page);
      if (paths == moves.end())
        paths = moves.emplace(edit.page, moved_paths(entries, edit.page)).first;
      if (deleted_after(entries, paths->second, *hlc)) {
        ++deleted;
        continue;
      }
      ADD_FAILURE() << "edit " << edit.tag << " of " << edit.page << " on device " << edit.device
                    << " (" << *hlc << ") is lost";
    }
    std::printf(
        "convergence: %zu devices, %zu edits acknowledged, %d kept, %d deleted later, "
        "%zu entries\n",
        devices_.size(), edits_.size(), kept, deleted, entries.size());
  }

 private:
  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  void expect_ok(const Device& d, const Json& answer) {
    EXPECT_TRUE(answer.value("ok", false)) << "device " << d.index << ": " << dump_json(answer);
  }

  static void copy_workspace(const fs::path& from, const fs::path& to) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
      const fs::path target = to / fs::relative(entry.path(), from);
      if (entry.is_directory()) {
        fs::create_directories(target);
      } else if (!entry.path().string().ends_with("-shm")) {
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target);
      }
    }
  }

  static std::vector<std::string> oplog_files(const Device& d) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(d.oplogs(), ec)) {
      const std::string name = entry.path().filename().string();
      if (sync::is_oplog_name(name) && !name.starts_with(".sync-part-")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> page_ids(const Device& d) {
    std::vector<std::string> ids;
    for (const auto& [id, _] : page_table(d.root)) ids.push_back(id);
    return ids;
  }

  // The names a device moves, deletes and edits anywhere in.
  static std::string owner_prefix(const Device& d) { return "d" + std::to_string(d.index) + "-"; }

  // Notes every device writes to in a shared run, the big first page among them.
  static constexpr const char* kSharedNotes[] = {"Welcome", "s0", "s1"};

  // Notes at the top and in two folders, so that moving a folder moves notes with it.
  std::string some_name(const Device& d) {
    const std::string own = owner_prefix(d);
    const std::string note = own + "n" + std::to_string(pick(6));
    switch (pick(3)) {
      case 0:
        return note;
      case 1:
        return own + "f0/" + note;
      default:
        return pick(4) == 0 ? own + "f" + std::to_string(pick(3)) : own + "f1/" + note;
    }
  }

  // A page the device may write to, or now and then a new one.
  std::string some_page(const Device& d, bool may_be_new) {
    std::vector<std::string> ids;
    for (auto& id : page_ids(d)) {
      if (id.starts_with(owner_prefix(d)) || (others_ && id.starts_with("d")))
        ids.push_back(std::move(id));
    }
    if (ids.empty() || (may_be_new && pick(4) == 0)) return some_name(d);
    return ids[pick(ids.size())];
  }

  void edit(Device& d) {
    const bool to_shared = shared_ && pick(2) == 0;
    const std::string page =
        to_shared ? kSharedNotes[pick(std::size(kSharedNotes))] : some_page(d, true);
    auto table = page_table(d.root);
    // A new note is made first, as the front end makes one, so that the name is taken anew
    // rather than followed to where an earlier note of that name moved.
    if (!table.count(page)) {
      if (!d.call("create_note", {{"relativePath", page}, {"isFolder", false}}).value("ok", false))
        return;
      table = page_table(d.root);
    }
    std::vector<std::string> lines;
    if (auto row = table.find(page); row != table.end() && !row->second.empty()) {
      for (size_t start = 0;;) {
        const size_t end = row->second.find('\n', start);
        lines.push_back(row->second.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    const std::string tag = "e" + std::to_string(d.index) + "-" + std::to_string(++edit_count_);
    const size_t at = to_shared && !anywhere_ ? lines.size() : pick(lines.size() + 1);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), "<" + tag + ">");
    std::string content;
    for (size_t i = 0; i < lines.size(); ++i) content += (i ? "\n" : "") + lines[i];
    const Json answer = d.call("save_note", {{"relativePath", page}, {"content", content}});
    if (answer.value("ok", false)) edits_.push_back({tag, page, d.index});
  }

  void rename(Device& d) {
    const std::string from = some_page(d, false);
    const std::string to = some_name(d);
    if (from != to)
      (void)d.call("rename_note", {{"oldRelativePath", from}, {"newRelativePath", to}});
  }

  void remove(Device& d) { (void)d.call("delete_note", {{"relativePath", some_page(d, false)}}); }

  // The copy of `file` on `d` as the service finds it now: one that changed since it last looked
  // was written there by its device, which makes it the newest version of all.
  Device::Copy& look(Device& d, const std::string& file) {
    Device::Copy& copy = d.copies[file];
    std::string bytes = bytes_of(d.oplogs() / file);
    if (bytes != copy.seen) copy = {++versions_, std::move(bytes)};
    return copy;
  }

  // `a` is a newer version than `b`, or more of the same one.
  static bool ahead(const Device::Copy& a, const Device::Copy& b) {
    return a.version > b.version || (a.version == b.version && a.seen.size() > b.seen.size());
  }

  // One op-log file of `from` reaches a device of its partition, now and then only in part.
  void carry_file(Device& from) {
    const auto files = oplog_files(from);
    if (files.empty()) return;
    const std::string file = files[pick(files.size())];
    Device& to = devices_[pick(devices_.size())];
    if (&to == &from || to.group != from.group) return;
    const Device::Copy source = look(from, file);
    Device::Copy& target = look(to, file);
    if (!ahead(source, target)) return;
    const std::string& bytes = source.seen;
    const size_t have = source.version == target.version ? target.seen.size() : 0;
    size_t length = bytes.size();
    if (pick(6) == 0) length = have + 1 + pick(bytes.size() - have);
    fs::create_directories(to.oplogs());
    put_file(to.oplogs() / file, std::string_view(bytes).substr(0, length));
    target = {source.version, bytes.substr(0, length)};
    if (std::getenv("KESTRY_CONVERGENCE_LOG") != nullptr)
      std::fprintf(stderr, "copy %s from device %d to device %d: %zu of %zu bytes\n", file.c_str(),
                   from.index, to.index, length, bytes.size());
  }

  uint64_t sync(Device& d) {
    const Json answer = d.call("sync_workspace_now");
    expect_ok(d, answer);
    if (!answer.value("ok", false)) return 0;
    return answer["value"].value("opsApplied", uint64_t{0});
  }

  void repartition() {
    const bool heal = pick(2) == 0;
    for (Device& d : devices_) d.group = heal ? 0 : static_cast<int>(pick(2));
  }

  // `path` itself or a page below it.
  static bool within(const std::string& path, const std::string& top) {
    return path == top ||
           (path.size() > top.size() && path.starts_with(top) && path[top.size()] == '/');
  }

  // The page and every path its text may have moved to (at any time: a move older than an edit
  // may reach it elsewhere) or come from: when two devices moved one note to two places, the
  // note ends where the newer move put it, and what either device writes to it follows it
  // there, so a delete of any of these paths may be the one that took the edit.
  static std::set<std::string> moved_paths(const std::vector<sync::OpLogEntry>& entries,
                                           const std::string& page) {
    std::vector<const db::RenameNoteOrFolderOp*> moves;
    for (const auto& e : entries) {
      if (const auto* moved = std::get_if<db::RenameNoteOrFolderOp>(&e.op)) moves.push_back(moved);
    }
    // Each path is followed through every move once, as it is found.
    std::set<std::string> paths{page};
    std::vector<std::string> unfollowed{page};
    const auto follow = [&](const std::string& p, const std::string& from, const std::string& to) {
      if (!within(p, from)) return;
      std::string there = to + p.substr(from.size());
      // Moves into each other's folders would go on forever; no page lies that deep.
      if (there.size() <= 32 && paths.insert(there).second) unfollowed.push_back(std::move(there));
    };
    while (!unfollowed.empty()) {
      const std::string p = std::move(unfollowed.back());
      unfollowed.pop_back();
      for (const auto* moved : moves) {
        follow(p, moved->old_relative_path, moved->new_relative_path);
        follow(p, moved->new_relative_path, moved->old_relative_path);
      }
    }
    return paths;
  }

  // A delete, clear or reset newer than `hlc` of one of `paths` or a folder above one.
  static bool deleted_after(const std::vector<sync::OpLogEntry>& entries,
                            const std::set<std::string>& paths, const std::string& hlc) {
    for (const auto& e : entries) {
      if (e.hlc <= hlc) continue;
      if (std::holds_alternative<db::ClearWorkspacePagesOp>(e.op) ||
          std::holds_alternative<db::ResetWorkspaceOp>(e.op))
        return true;
      const auto* gone = std::get_if<db::DeleteNoteOrFolderOp>(&e.op);
      if (gone && std::any_of(paths.begin(), paths.end(),
                              [&](const std::string& p) { return within(p, gone->relative_path); }))
        return true;
    }
    return false;
  }

  test::TempDir dir_{"kestry-convergence"};
  Rng rng_;
  bool shared_;
  bool anywhere_ = std::getenv("KESTRY_CONVERGENCE_ANYWHERE") != nullptr;
  bool others_;
  std::vector<Device> devices_;
  uint64_t versions_ = 0;  // the last version the service gave a file
  std::vector<Edit> edits_;
  int edit_count_ = 0;
};

void run_devices(bool shared, uint64_t default_steps, bool others = false) {
  const uint64_t seed = env_number(
      "KESTRY_CONVERGENCE_SEED",
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  const uint64_t steps = env_number("KESTRY_CONVERGENCE_STEPS", default_steps);
  SCOPED_TRACE("KESTRY_CONVERGENCE_SEED=" + std::to_string(seed));
  const int device_count = 3 + static_cast<int>(seed % 3);
  const auto start = std::chrono::steady_clock::now();

  Convergence run(seed, device_count, shared, others);
  if (testing::Test::HasFailure()) return;
  for (uint64_t i = 0; i < steps; ++i) run.step();
  run.settle();
  run.stop();
  run.expect_converged();
  run.expect_no_lost_edit();
  const char* keep = std::getenv("KESTRY_CONVERGENCE_KEEP");
  if (keep && testing::Test::HasFailure()) run.keep_in(keep);
  std::printf("convergence: seed %llu, %llu steps, %s, %.1f s\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(steps),
              others ? "others' notes too" : shared ? "shared notes" : "own notes only",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

TEST(Convergence, DevicesThatShareOpLogsEndWithTheSamePagesAndEveryEdit) {
  run_devices(false, 1000);
}

TEST(Convergence, DevicesThatAllEditTheSameNotesEndWithOneTextOfEveryEdit) {
  run_devices(true, 1000);
}

TEST(Convergence, DevicesThatEditMoveAndDeleteEachOthersNotesEndWithTheSamePages) {
  run_devices(true, 1000, true);
}

}  // namespace
}  // namespace kestry
