#include "sync/page_replay.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/sha256.h"
#include "replay_test_support.h"
#include "sync/oplog_replay.h"

namespace kestry::sync {
namespace {

using test::entry;
using test::stamp;

constexpr const char* kA = "dev_aaaaaaaaaaaa";
constexpr const char* kB = "dev_bbbbbbbbbbbb";
constexpr const char* kC = "dev_cccccccccccc";

db::UpsertNoteOp note(const std::string& path, const std::string& text,
                      std::optional<std::string> base = std::nullopt) {
  std::optional<std::string> base_hash;
  if (base) base_hash = sha256_hex(*base);
  return db::UpsertNoteOp{path, text, base_hash, std::nullopt, "restricted", 0};
}
db::RenameNoteOrFolderOp move(const std::string& from, const std::string& to) {
  return db::RenameNoteOrFolderOp{from, to};
}

// Three devices that each saw only A's first save of "n": A edits and deletes it, B moves it
// twice, C edits it, moves it elsewhere and makes a new note at its old path.
const std::map<std::string, std::vector<OpLogEntry>> kLogs = {
    {kA,
     {entry(kA, 1, stamp(100, kA), note("n", "A")),
      entry(kA, 2, stamp(200, kA), note("n", "A\nX", "A")),
      entry(kA, 3, stamp(300, kA), db::DeleteNoteOrFolderOp{"n"})}},
    {kB,
     {entry(kB, 1, stamp(400, kB), move("n", "m")), entry(kB, 2, stamp(600, kB), move("m", "p"))}},
    {kC,
     {entry(kC, 1, stamp(500, kC), note("n", "A\nY", "A")),
      entry(kC, 2, stamp(550, kC), move("n", "q")),
      entry(kC, 3, stamp(650, kC), note("n", "new"))}},
};

class PageReplay : public test::ReplayWorkspace {
 protected:
  // Brings the first `count` entries of `device`'s log in and syncs.
  db::SyncApplyReport arrive(const std::string& device, std::size_t count) {
    const auto& log = kLogs.at(device);
    write_oplog(device + ".oplog", {log.begin(), log.begin() + static_cast<long>(count)});
    return replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
  }
  std::vector<std::string> pages() const {
    return texts("SELECT id || '=' || content FROM pages ORDER BY id");
  }
  void reset() {
    exec("DELETE FROM pages; DELETE FROM pages_fts; DELETE FROM _note_shadows;"
         "DELETE FROM _sync_renames; DELETE FROM _sync_hlc_state; DELETE FROM _sync_applied_ops;"
         "DELETE FROM _sync_oplog_offsets; DELETE FROM tasks;");
    clear_oplog_read_positions();
    for (const auto& [device, _] : kLogs) std::filesystem::remove(oplog(device + ".oplog"));
  }
};

TEST_F(PageReplay, PagesEndAlikeInWhateverOrderTheEntriesArrive) {
  struct Arrival {
    const char* device;
    std::size_t count;
  };
  const std::vector<std::vector<Arrival>> orders = {
      {{kA, 3}, {kB, 2}, {kC, 3}},
      {{kC, 3}, {kB, 2}, {kA, 3}},
      {{kB, 1}, {kC, 1}, {kA, 3}, {kB, 2}, {kC, 3}},
      {{kA, 1}, {kC, 2}, {kB, 2}, {kA, 3}, {kC, 3}},
  };
  std::vector<std::string> first;
  for (const auto& order : orders) {
    reset();
    for (const Arrival& a : order) arrive(a.device, a.count);
    if (first.empty()) {
      first = pages();
      EXPECT_FALSE(first.empty());
    }
    EXPECT_EQ(pages(), first) << "arrival beginning with " << order.front().device;
  }
}

// The replay sets back only what operations carry: a page's own columns and the links of
// tasks to it stay, and the report names only what changed.
TEST_F(PageReplay, AReplayInOrderKeepsWhatThePagesHoldBeyondTheOperations) {
  write_oplog("b.oplog", {entry(kB, 1, stamp(200, kB), note("n", "N"))});
  replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
  exec("UPDATE pages SET is_favorite = 1, access_count = 5 WHERE id = 'n';"
       "INSERT INTO tasks (id, title, page_id) VALUES ('t1', 'T', 'n');");
  write_oplog("a.oplog", {entry(kA, 1, stamp(100, kA), note("o", "O"))});
  const auto report =
      replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
  EXPECT_EQ(pages(), (std::vector<std::string>{"n=N", "o=O"}));
  EXPECT_EQ(texts("SELECT id || ':' || is_favorite || ':' || access_count FROM pages ORDER BY 1"),
            (std::vector<std::string>{"n:1:5", "o:0:0"}));
  EXPECT_EQ(texts("SELECT id || ':' || IFNULL(page_id, '-') FROM tasks"),
            std::vector<std::string>{"t1:n"});
  EXPECT_EQ(report.modified_notes, std::vector<std::string>{"o"});
  EXPECT_EQ(report.ops_applied, 1u);
  EXPECT_TRUE(report.tree_changed);
}

// A page no entry made (imported here, say) cannot be made again from the entries: moved by one
// of them, it stays where the move put it through a replay in order.
TEST_F(PageReplay, APageFromOutsideTheEntriesStaysWhereAMoveTookIt) {
  exec("INSERT INTO pages (id, title, content) VALUES ('imported', 'imported', 'I')");
  write_oplog("b.oplog", {entry(kB, 1, stamp(300, kB), move("imported", "moved"))});
  replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
  write_oplog("a.oplog", {entry(kA, 1, stamp(100, kA), note("o", "O"))});
  replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
  EXPECT_EQ(pages(), (std::vector<std::string>{"moved=I", "o=O"}));
  EXPECT_EQ(texts("SELECT id FROM pages_fts ORDER BY 1"),
            (std::vector<std::string>{"moved", "o"}));
}

// C moves A's note "n" to "t", where D writes "t/x" below it and E deletes that again; B's
// newer move of "n" then finds the note at "t" and takes it from there to "e". A device that had
// "e/x" from B's move before E's delete reached it must not bring it back as a page that came
// from elsewhere: only the move from "t" links it to the entry that wrote it.
TEST_F(PageReplay, APageAMoveTookFromWhereItsNoteWasMovedEndsAlikeOnEveryDevice) {
  constexpr const char* kD = "dev_dddddddddddd";
  constexpr const char* kE = "dev_eeeeeeeeeeee";
  const std::map<std::string, std::vector<OpLogEntry>> logs = {
      {kA, {entry(kA, 1, stamp(100, kA), note("n", "N"))}},
      {kB, {entry(kB, 1, stamp(300, kB), move("n", "e"))}},
      {kC, {entry(kC, 1, stamp(200, kC), move("n", "t"))}},
      {kD, {entry(kD, 1, stamp(250, kD), note("t/x", "X"))}},
      {kE, {entry(kE, 1, stamp(260, kE), db::DeleteNoteOrFolderOp{"t/x"})}},
  };
  const std::vector<std::vector<const char*>> orders = {{kA, kC, kD, kE, kB},
                                                        {kA, kC, kD, kB, kE}};
  for (const auto& order : orders) {
    reset();
    for (const char* device : {kD, kE})
      std::filesystem::remove(oplog(std::string(device) + ".oplog"));
    for (const char* device : order) {
      write_oplog(std::string(device) + ".oplog", logs.at(device));
      replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
    }
    EXPECT_EQ(pages(), std::vector<std::string>{"e=N"}) << "arrival ending with " << order.back();
  }
}

// B moves its note onto "f", which only A's older note below it makes a folder, and C deletes
// the note where B made it. The move is refused where A's note is known before it in stamp
// order, as B itself would have refused it: the delete then takes only B's note, never A's.
TEST_F(PageReplay, AMoveOntoAFolderOfPagesIsRefusedInWhateverOrderTheEntriesArrive) {
  const std::map<std::string, std::vector<OpLogEntry>> logs = {
      {kA, {entry(kA, 1, stamp(100, kA), note("f/a", "A"))}},
      {kB,
       {entry(kB, 1, stamp(150, kB), note("n", "N")),
        entry(kB, 2, stamp(300, kB), move("n", "f"))}},
      {kC, {entry(kC, 1, stamp(400, kC), db::DeleteNoteOrFolderOp{"n"})}},
  };
  const std::vector<std::vector<const char*>> orders = {
      {kA, kB, kC}, {kB, kC, kA}, {kC, kB, kA}, {kB, kA, kC}};
  for (const auto& order : orders) {
    reset();
    for (const char* device : order) {
      write_oplog(std::string(device) + ".oplog", logs.at(device));
      replay_remote_oplogs(root(), conn(), std::nullopt, true, db::WriteLockToken::free);
    }
    EXPECT_EQ(pages(), std::vector<std::string>{"f/a=A"}) << "arrival beginning with " << order[0];
  }
}

}  // namespace
}  // namespace kestry::sync
