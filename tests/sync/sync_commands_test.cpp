// The sync commands through the application's dispatcher: listing and resolving conflicts, a
// sync pass on demand and the records they answer with.
#include "sync/sync_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "db/conflict_rows.h"
#include "db/db_test_support.h"
#include "db/outside_changes.h"
#include "db/page_id.h"
#include "support/workspace_commands.h"
#include "sync/sync_records.h"

namespace kestry::test {
namespace {

constexpr const char* kEmptyReport =
    R"({"opsApplied":0,"modifiedNotes":[],"renamedNotes":[],"treeChanged":false,)"
    R"("tasksOrEventsChanged":false,"conflictsRecorded":0})";

// Another device's changes waiting, as the ingest would report taking them in.
class WaitingChanges final : public db::OutsideChanges {
 public:
  explicit WaitingChanges(db::SyncApplyReport report) : report_(std::move(report)) {}
  // Not counted, so a command that took this way instead of the reporting one would leave passes
  // at 0.
  Status ingest(const std::string&, const db::Connection&, bool, db::WriteLockToken) override {
    return {};
  }
  // The same report is returned however often it is asked for; nothing is used up by a pass.
  Result<db::SyncApplyReport> ingest_reporting(const std::string&, const db::Connection&,
                                               bool resume, db::WriteLockToken) override {
    ++passes;
    resumed = resume;
    return report_;
  }
  int passes = 0;
  bool resumed = false;

 private:
  db::SyncApplyReport report_;
};

class SyncCommands : public WorkspaceCommands {
 protected:
  // The source goes first: the next test would otherwise be handed this one's report.
  void TearDown() override {
    db::install_outside_changes(nullptr);
    WorkspaceCommands::TearDown();
  }
  // Both texts are made from the id, so a listed row shows which record it came from: conf_b_2
  // gives "local conf_b_2". A failed assertion here leaves only the helper, and the calling test
  // goes on.
  void add_conflict(const Path& root, const std::string& id, const std::string& note,
                    const std::string& hlc) {
    auto conn = db::open_workspace_db(root.string());
    ASSERT_TRUE(conn) << conn.message();
    ASSERT_TRUE(db::write_conflict_record(
        *conn, {id, note, "local " + id, "remote " + id, "base", "dev_b", hlc, false}));
  }
  // The ids keep the order of the answer, so comparing the list also checks the sorting.
  std::vector<std::string> open_ids() {
    std::vector<std::string> ids;
    for (const Json& c : value("get_workspace_sync_conflicts")) ids.push_back(c["id"]);
    return ids;
  }
  std::string content_of(const Path& root, const std::string& note) {
    auto found = rows(root, "SELECT content FROM pages WHERE id = ?1", {note});
    return found.empty() ? "<none>" : found[0];
  }
};

TEST(SyncRecords, AreCompactWithEveryKeyInOrder) {
  EXPECT_EQ(dump_json(sync::to_json(db::SyncApplyReport{})), kEmptyReport);
  db::SyncApplyReport report;
  report.ops_applied = 4;
  // Names out of order here and a repeated pair below show that the lists are neither sorted nor
  // stripped of duplicates.
  report.modified_notes = {"b", "a"};
  report.renamed_notes = {{"x", "y"}, {"x", "y"}};
  report.tree_changed = true;
  report.conflicts_recorded = 1;
  EXPECT_EQ(dump_json(sync::to_json(report)),
            R"({"opsApplied":4,"modifiedNotes":["b","a"],"renamedNotes":[["x","y"],["x","y"]],)"
            R"("treeChanged":true,"tasksOrEventsChanged":false,"conflictsRecorded":1})");
  // An empty base text must stay an empty string and not become null or drop its key.
  EXPECT_EQ(dump_json(sync::to_json(
                db::DocumentConflict{"conf_d_12", "n", "l", "r", "", "d", "h", true})),
            R"({"id":"conf_d_12","relativePath":"n","localContent":"l","remoteContent":"r",)"
            R"("baseContent":"","remoteDeviceId":"d","createdHlc":"h","resolved":true})");
}

TEST_F(SyncCommands, OpenConflictsAreListedNewestFirst) {
  const Path root = make_workspace();
  EXPECT_EQ(call("get_workspace_sync_conflicts"), "ok []");
  add_conflict(root, "conf_b_1", "Plan", "0000000000a0-0000-dev_b");
  add_conflict(root, "conf_b_2", "Plan", "0000000000b0-0000-dev_b");
  // The first part of the stamp decides before the counter: 9f with 0001 is older than a0 with
  // 0000. This row is written last but must be listed last too, so newest-first by insertion would
  // fail.
  add_conflict(root, "conf_b_3", "Plan", "00000000009f-0001-dev_b");
  // The resolvedContent key is left out altogether here; the cases of the next test pass it as
  // null.
  EXPECT_EQ(call("resolve_workspace_sync_conflict", Json{{"conflictId", "conf_b_1"}}), "ok null");
  EXPECT_EQ(open_ids(), (std::vector<std::string>{"conf_b_2", "conf_b_3"}));
  // Meeting the same entry's conflict again reopens its row in place.
  add_conflict(root, "conf_b_1", "Plan", "0000000000a0-0000-dev_b");
  EXPECT_EQ(open_ids(), (std::vector<std::string>{"conf_b_2", "conf_b_1", "conf_b_3"}));
  const Json first = value("get_workspace_sync_conflicts")[0];
  EXPECT_EQ(first["localContent"], "local conf_b_2");
  EXPECT_EQ(first["resolved"], false);
}

// The conflict is closed only once the chosen text is stored; without a text it is just closed.
TEST_F(SyncCommands, ResolvingClosesTheConflictOnlyWhenTheTextIsSaved) {
  const Path root = make_workspace();
  ASSERT_EQ(call("save_note", Json{{"relativePath", "Plan"}, {"content", "mine"}}), "ok null");
  add_conflict(root, "conf_b_1", "Plan", "0000000000a0-0000-dev_b");
  add_conflict(root, "conf_b_2", "Plan", "0000000000a1-0000-dev_b");
  // A row naming a place no note may live: its save is refused.
  add_conflict(root, "conf_b_3", ".kestry/Plan", "0000000000a2-0000-dev_b");
  // Empties the journal after the save above, so that ops_recorded counts only what the
  // resolutions add.
  db::clear_journaled_local_ops();

  struct Case {
    Json args;
    std::string answer;
    std::string content_after;
    size_t ops_recorded;
  };
  // The cases share one workspace and run in this order, with text and journal size checked as
  // running state. The one save that succeeds is therefore last: before it the note must still
  // read "mine" with nothing journaled. An id that matches no conflict is answered with success,
  // but its text must not be stored anywhere in the note.
  const Case cases[] = {
      {{{"conflictId", "conf_b_1"}, {"resolvedContent", nullptr}}, "ok null", "mine", 0},
      {{{"conflictId", "conf_nobody_9"}, {"resolvedContent", "lost"}}, "ok null", "mine", 0},
      {{{"conflictId", "conf_b_3"}, {"resolvedContent", "chosen"}},
       "error " + std::string(db::kDataFolderPageMessage),
       "mine",
       0},
      {{{"conflictId", "conf_b_2"}, {"resolvedContent", "chosen"}}, "ok null", "chosen", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dump_json(c.args));
    EXPECT_EQ(call("resolve_workspace_sync_conflict", c.args), c.answer);
    EXPECT_EQ(content_of(root, "Plan"), c.content_after);
    EXPECT_EQ(db::journaled_local_ops().size(), c.ops_recorded);
  }
  // The refused save left its conflict open, while the null text and the stored text closed
  // theirs.
  EXPECT_EQ(open_ids(), (std::vector<std::string>{"conf_b_3"}));
  const auto ops = db::journaled_local_ops();
  ASSERT_EQ(ops.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<db::UpsertNoteOp>(ops[0]));
  EXPECT_EQ(std::get<db::UpsertNoteOp>(ops[0]).content, "chosen");
  // The 20 characters are exactly the prefix up to the backtick; the detail that follows is left
  // unchecked.
  EXPECT_EQ(call("resolve_workspace_sync_conflict", Json::object()).substr(0, 20),
            "error invalid args `");
}

TEST_F(SyncCommands, APassThatAppliesNothingAnswersTheEmptyReportAndSendsNothing) {
  // No workspace at all.
  EXPECT_EQ(call("sync_workspace_now"), std::string("ok ") + kEmptyReport);
  make_workspace();
  auto waiting = std::make_shared<WaitingChanges>(db::SyncApplyReport{});
  db::install_outside_changes(waiting);
  // Counted after the workspace is made, so that events from making it do not matter.
  const size_t before = events().size();
  EXPECT_EQ(call("sync_workspace_now"), std::string("ok ") + kEmptyReport);
  EXPECT_EQ(waiting->passes, 1);
  // A pass on demand has to ask the source to resume.
  EXPECT_TRUE(waiting->resumed);
  // A locked vault: not even the database is opened.
  db::install_vault_setup(std::make_shared<db::test::FakeVaultSetUp>());
  EXPECT_EQ(call("sync_workspace_now"), std::string("ok ") + kEmptyReport);
  EXPECT_EQ(waiting->passes, 1);
  // Covers the pass with an empty report as well as the one with the locked vault.
  EXPECT_EQ(events().size(), before);
}

TEST_F(SyncCommands, APassThatAppliedChangesSendsWhatItApplied) {
  const Path root = make_workspace();
  // Has operations but names no notes, so the event must be sent on the strength of the applied
  // count and flags, with empty lists.
  db::SyncApplyReport copies;  // a database copy that changed two notes
  copies.ops_applied = 2;
  copies.tree_changed = true;
  copies.tasks_or_events_changed = true;
  db::SyncApplyReport edits;  // remote edits, three of them in conflict
  edits.ops_applied = 5;
  edits.modified_notes = {"Plan"};
  edits.renamed_notes = {{"Old", "New"}};
  edits.conflicts_recorded = 3;
  for (const auto& report : {copies, edits}) {
    db::install_outside_changes(std::make_shared<WaitingChanges>(report));
    const size_t before = events().size();
    EXPECT_EQ(call("sync_workspace_now"), "ok " + dump_json(sync::to_json(report)));
    // Must stop here on a mismatch, as back() needs at least one event.
    ASSERT_EQ(events().size(), before + 1);
    EXPECT_EQ(events().back().name, "workspace-changed");
    const Json payload = events().back().payload;
    EXPECT_EQ(payload["workspacePath"], root.string());
    EXPECT_EQ(payload["vaultPath"], root.string());
    EXPECT_EQ(payload["isInitialized"], true);
    EXPECT_TRUE(payload["tree"].is_array());
    // Compared in the report's JSON form, so a rename has to appear as the same pair in both
    // places, here ["Old","New"].
    EXPECT_EQ(payload["modifiedNotes"], sync::to_json(report)["modifiedNotes"]);
    EXPECT_EQ(payload["renamedNotes"], sync::to_json(report)["renamedNotes"]);
    EXPECT_EQ(payload["tasksOrEventsChanged"], report.tasks_or_events_changed);
    EXPECT_EQ(payload["conflictsDetected"], report.conflicts_recorded);
  }
}

}  // namespace
}  // namespace kestry::test
