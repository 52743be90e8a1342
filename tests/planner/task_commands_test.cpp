// The task commands through the dispatcher against a real workspace: what is stored, what is
// refused, the order of a scope's list and what is handed to sync.
#include "planner/task_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

// Tests send JSON through the dispatcher and then read the tables, so the reply and the stored row
// are checked apart from each other.
class TaskCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("plans");
    drop_welcome_page(root_);
    // A chain of three pages, P, P/c and P/c/g, for the scopes that reach down the tree, and Q
    // outside it as the counterexample.
    sql("INSERT INTO pages (id, title, parent_id) VALUES ('P', 'P', NULL), ('P/c', 'c', 'P'), "
        "('P/c/g', 'g', 'P/c'), ('Q', 'Q', NULL)");
    db::clear_journaled_local_ops();
  }
  // Writes past the commands, for rows that a test needs beforehand. A failed ASSERT leaves this
  // helper but not the test that called it.
  void sql(const std::string& statement) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(statement)) << statement;
  }
  std::string create(Json task) { return call("create_scoped_task", Json{{"task", task}}); }
  std::string update(Json task) { return call("update_scoped_task", Json{{"task", task}}); }
  // "due_date|deadline|status|priority|page_id" of the task, NULL as "-".
  std::string stored(const std::string& id) {
    // In SQL, joining text with NULL gives NULL, so the nullable columns are replaced before the
    // join; otherwise one missing date would blank the whole line.
    auto row = rows(root_,
                    "SELECT COALESCE(due_date, '-') || '|' || COALESCE(deadline, '-') || '|' || "
                    "status || '|' || priority || '|' || COALESCE(page_id, '-') FROM tasks "
                    "WHERE id = ?",
                    {id});
    // "none" stands for a missing row, which differs from a row whose nullable columns are all
    // "-".
    return row.empty() ? "none" : row[0];
  }
  // The scope is a Json value, so that a test can pass null as well as a text.
  Rows scoped_ids(Json scope) {
    Rows ids;
    for (const Json& t : value("get_scoped_tasks", Json{{"scopeNodeId", scope}}))
      ids.push_back(t["id"]);
    return ids;
  }
  std::filesystem::path root_;
};

// On create a single date fills both columns: only dueDate "2024-05-01" gives
// "2024-05-01|2024-05-01". When both are given each keeps its own value, and the text isn't
// checked to be a date, as "d" and "l" show.
TEST_F(TaskCommands, CreateStoresTheDatePairStatusWordsAndOwnPage) {
  struct Case {
    Json task;
    std::string stored;  // or the error
  };
  const std::vector<Case> cases = {
      {{{"title", "a"}}, "-|-|To Do|None|-"},
      {{{"title", "a"}, {"dueDate", "2024-05-01"}}, "2024-05-01|2024-05-01|To Do|None|-"},
      {{{"title", "a"}, {"deadline", "2024-05-02"}}, "2024-05-02|2024-05-02|To Do|None|-"},
      {{{"title", "a"}, {"dueDate", "d"}, {"deadline", "l"}}, "d|l|To Do|None|-"},
      {{{"title", "a"}, {"status", "in_progress"}}, "-|-|In Progress|None|-"},
      {{{"title", "a"}, {"status", "In Progress"}, {"priority", "High"}}, "-|-|In Progress|High|-"},
      {{{"title", "a"}, {"status", "todo"}}, "-|-|To Do|None|-"},
      {{{"title", "a"}, {"status", "Todo"}},
       "error CHECK constraint failed: status IN ('None', 'To Do', 'In Progress', 'Done')"},
      {{{"title", "a"}, {"priority", "high"}}, "-|-|To Do|High|-"},
      {{{"title", "a"}, {"priority", "MEDIUM"}}, "-|-|To Do|Medium|-"},
      {{{"title", "a"}, {"priority", "normal"}},
       "error CHECK constraint failed: priority IN ('None', 'Low', 'Medium', 'High', 'Urgent')"},
      {{{"title", "a"}, {"pageId", "P/c.md.md"}}, "-|-|To Do|None|P/c"},
      {{{"title", "a"}, {"pageId", "Nowhere"}}, "-|-|To Do|None|-"},
      {{{"title", "a"}, {"pageId", " "}, {"nodeId", "P"}}, "-|-|To Do|None|-"},
      {{{"title", "a"}, {"nodeId", "P"}}, "-|-|To Do|None|P"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Json task = c.task;
    // A fresh id for each case, so that the check after a refusal can't find the row of an earlier
    // case.
    const std::string id = "t" + std::to_string(n++);
    task["id"] = id;
    const std::string answer = create(task);
    if (c.stored.starts_with("error")) {
      EXPECT_EQ(answer, c.stored) << task;
      EXPECT_EQ(stored(id), "none");
    } else {
      EXPECT_TRUE(answer.starts_with("ok ")) << answer;
      EXPECT_EQ(stored(id), c.stored) << task;
    }
  }
}

TEST_F(TaskCommands, CreateRepliesWhatItWroteWithThePageFirst) {
  Json reply = value("create_scoped_task",
                     Json{{"task", {{"title", "t"}, {"pageId", "P"}, {"pageIds", {"Q"}}}}});
  EXPECT_TRUE(reply["id"].get<std::string>().starts_with("task_"));
  // The reply puts the task's own page before the linked ones.
  EXPECT_EQ(reply["pageIds"], Json({"P", "Q"}));
  EXPECT_EQ(reply["sourceType"], "page");
  EXPECT_EQ(reply["sourceTitle"], "P");
  // The own page is kept in the task's row, so the link table has Q alone.
  EXPECT_EQ(rows(root_, "SELECT page_id FROM item_pages WHERE item_id = ?",
                 {reply["id"].get<std::string>()}),
            Rows{"Q"});
  // An unknown page doesn't stop the create: the task belongs to the workspace, and the reply
  // shows the null page that was stored and not the "X" that was asked for.
  Json orphan = value("create_scoped_task", Json{{"task", {{"title", "t"}, {"pageId", "X"}}}});
  EXPECT_EQ(orphan["pageId"], nullptr);
  EXPECT_EQ(orphan["sourceType"], "workspace");
  EXPECT_EQ(orphan["sourceTitle"], "Workspace");
  EXPECT_NE(orphan["id"], reply["id"]);
}

// The links are written in the order given: "t1" is stored, "nope" fails its foreign key, and the
// task and the first link stay.
TEST_F(TaskCommands, ATagThatDoesNotExistEndsTheTagLinksButNotTheCreate) {
  sql("INSERT INTO tags (id, name) VALUES ('t1', 'one')");
  Json reply = value("create_scoped_task",
                     Json{{"task", {{"id", "a"}, {"title", "t"}, {"tags", {"t1", "nope"}}}}});
  // The reply repeats the tags of the request, so it can name one that has no link in the table.
  EXPECT_EQ(reply["tags"], Json({"t1", "nope"}));
  EXPECT_EQ(rows(root_, "SELECT tag_id FROM item_tags WHERE item_id = 'a'"), Rows{"t1"});
}

TEST_F(TaskCommands, ABusyDatabaseFailsTheWholeCommand) {
  auto other = db::open_workspace_db(root_.string());
  ASSERT_TRUE(other);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write, so the command's own
  // connection can't write until the ROLLBACK.
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE"));
  // Called directly: the wait for the busy database outlasts the harness's answer time.
  CreateTaskPayload task;
  task.id = "a";
  task.title = "t";
  task.page_ids = {{"P"}};
  EXPECT_EQ(test::answer_text(create_scoped_task(task)), "error database is locked");
  ASSERT_TRUE(other->execute_batch("ROLLBACK"));
  // One query over both tables shows that neither the task nor its page link was kept. The journal
  // must be empty too, since an operation for a task that was never stored would be handed to
  // sync.
  EXPECT_EQ(rows(root_, "SELECT id FROM tasks UNION ALL SELECT item_id FROM item_pages"), Rows{});
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

TEST_F(TaskCommands, UpdateMovesTheDatePairTogether) {
  struct Case {
    Json change;
    std::string stored;
  };
  // Each change meets the dates "d0|l0". Either clear flag empties both columns, even when a new
  // dueDate comes with it. A dueDate alone is copied to the deadline, and a blank one empties
  // both, but a deadline alone empties the due date: "-|2024-06-01". With both given, each is
  // stored for itself and a blank one becomes NULL. An unknown page is an error here, where create
  // drops it.
  const std::vector<Case> cases = {
      {{{"clearDeadline", true}, {"dueDate", "x"}}, "-|-|To Do|None|-"},
      {{{"clearDueDate", true}}, "-|-|To Do|None|-"},
      {{{"deadline", "2024-06-01"}}, "-|2024-06-01|To Do|None|-"},
      {{{"dueDate", "2024-06-02"}}, "2024-06-02|2024-06-02|To Do|None|-"},
      {{{"dueDate", " "}}, "-|-|To Do|None|-"},
      {{{"dueDate", "d"}, {"deadline", " "}}, "d|-|To Do|None|-"},
      {{{"dueDate", " "}, {"deadline", "l"}}, "-|l|To Do|None|-"},
      {{{"status", "done"}, {"priority", "Low"}}, "d0|l0|Done|Low|-"},
      {{{"priority", "urgent"}}, "d0|l0|To Do|Urgent|-"},
      {{{"pageId", "P/c.md"}}, "d0|l0|To Do|None|P/c"},
      {{{"pageId", "Nowhere"}}, "error FOREIGN KEY constraint failed"},
      {{{"status", "Todo"}},
       "error CHECK constraint failed: status IN ('None', 'To Do', 'In Progress', 'Done')"},
  };
  for (const auto& c : cases) {
    // The task is made anew for each case and deleted at its end, so no change carries over into
    // the next one.
    ASSERT_TRUE(create({{"id", "u"}, {"title", "t"}, {"dueDate", "d0"}, {"deadline", "l0"}})
                    .starts_with("ok"));
    Json change = c.change;
    change["id"] = "u";
    const std::string answer = update(change);
    if (c.stored.starts_with("error")) {
      EXPECT_EQ(answer, c.stored) << change;
      // A refused update must leave the whole row as it was.
      EXPECT_EQ(stored("u"), "d0|l0|To Do|None|-") << change;
    } else {
      EXPECT_EQ(answer, "ok null");
      EXPECT_EQ(stored("u"), c.stored) << change;
    }
    ASSERT_EQ(call("delete_scoped_task", Json{{"id", "u"}}), "ok null");
  }
}

// Six commands after the create leave four operations. The refused update records nothing, and
// neither does the update of "ghost", though that one answers "ok null". A delete is recorded even
// when no such task exists.
TEST_F(TaskCommands, EveryWriteRecordsItsOperation) {
  ASSERT_TRUE(
      create({{"id", "a"}, {"title", "t"}, {"pageId", "P"}, {"dueDate", "d"}}).starts_with("ok"));
  ASSERT_NE(update({{"id", "a"}, {"status", "bad"}}), "ok null");
  ASSERT_EQ(update({{"id", "a"}, {"title", "u"}}), "ok null");
  ASSERT_EQ(update({{"id", "ghost"}, {"title", "u"}, {"tags", Json::array()}}), "ok null");
  ASSERT_EQ(call("delete_scoped_task", Json{{"id", "a"}}), "ok null");
  ASSERT_EQ(call("delete_scoped_task", Json{{"id", "ghost"}}), "ok null");
  const auto ops = db::journaled_local_ops();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0], db::WorkspaceOp(db::UpsertTaskOp{"a", "P", "t", "To Do", "None", "d"}));
  // The operation carries the task's full state after the update, with the page and date that the
  // change didn't mention.
  EXPECT_EQ(ops[1], db::WorkspaceOp(db::UpsertTaskOp{"a", "P", "u", "To Do", "None", "d"}));
  EXPECT_EQ(ops[2], db::WorkspaceOp(db::DeleteTaskOp{"a"}));
  EXPECT_EQ(ops[3], db::WorkspaceOp(db::DeleteTaskOp{"ghost"}));
  // Compared as text, so the names of the keys and their order are fixed as well.
  EXPECT_EQ(dump_json(db::to_json(ops[0])),
            R"({"type":"upsertTask","id":"a","node_id":"P","title":"t","status":"To Do",)"
            R"("priority":"None","due_date":"d"})");
}

TEST_F(TaskCommands, DeleteTakesTheLinksAndSubtasksWithIt) {
  sql("INSERT INTO tags (id, name) VALUES ('t1', 'one')");
  ASSERT_TRUE(
      create({{"id", "a"}, {"title", "t"}, {"pageId", "P"}, {"tags", {"t1"}}}).starts_with("ok"));
  // The subtask is written straight into its table, so that the delete has a dependent row of each
  // kind to take along.
  sql("INSERT INTO subtasks (id, task_id, title) VALUES ('s', 'a', 'x')");
  ASSERT_EQ(call("delete_scoped_task", Json{{"id", "a"}}), "ok null");
  // Counts can't be negative, so a sum of zero means that each of the four tables is empty.
  EXPECT_EQ(rows(root_,
                 "SELECT CAST((SELECT COUNT(*) FROM item_tags) + (SELECT COUNT(*) FROM item_pages) "
                 "+ (SELECT COUNT(*) FROM subtasks) + (SELECT COUNT(*) FROM tasks) AS TEXT)"),
            Rows{"0"});
}

// The tasks are created out of order, and "done" has the earliest date of all, so neither the
// order of creation nor the date alone could give the expected lists.
TEST_F(TaskCommands, AScopeListsItsTasksOnceOpenBeforeDoneAndUndatedLast) {
  ASSERT_TRUE(create({{"id", "done"},
                      {"title", "t"},
                      {"pageId", "P"},
                      {"deadline", "2024-01-01"},
                      {"status", "done"}})
                  .starts_with("ok"));
  ASSERT_TRUE(
      create({{"id", "tenth"}, {"title", "t"}, {"pageId", "P/c/g"}, {"deadline", "2024-01-10"}})
          .starts_with("ok"));
  ASSERT_TRUE(
      create({{"id", "second"}, {"title", "t"}, {"pageIds", {"P/c"}}, {"deadline", "2024-01-02"}})
          .starts_with("ok"));
  // This task is in scope P twice, through its own page below P and through its link to P, and
  // must still be listed once.
  ASSERT_TRUE(create({{"id", "undated"}, {"title", "t"}, {"pageId", "P/c"}, {"pageIds", {"P"}}})
                  .starts_with("ok"));
  ASSERT_TRUE(create({{"id", "due"}, {"title", "t"}, {"pageId", "P"}, {"dueDate", "2024-01-05"}})
                  .starts_with("ok"));
  ASSERT_TRUE(create({{"id", "elsewhere"}, {"title", "t"}, {"pageIds", {"Q"}}}).starts_with("ok"));
  ASSERT_TRUE(create({{"id", "nowhere"}, {"title", "t"}}).starts_with("ok"));
  // Create copied the dueDate into the deadline. The blank deadline empties that column again, and
  // the dueDate sent with it keeps the other, so "due" has to be sorted by its due date. A clear
  // flag that is false clears nothing.
  ASSERT_EQ(
      update(
          {{"id", "due"}, {"clearDeadline", false}, {"deadline", " "}, {"dueDate", "2024-01-05"}}),
      "ok null");

  // The scope takes in the pages below P. The open tasks come by date, 01-02, 01-05 and 01-10,
  // then the undated one, and the done task last in spite of its 01-01.
  EXPECT_EQ(scoped_ids("P"), (Rows{"second", "due", "tenth", "undated", "done"}));
  EXPECT_EQ(scoped_ids(" P/c "), (Rows{"second", "tenth", "undated"}));
  // A scope is trimmed but keeps its ".md", unlike the pageId of a new task, so this one matches
  // no page.
  EXPECT_EQ(scoped_ids("P/c.md"), Rows{});
  // A blank or null scope means the whole workspace, with the task that has no page.
  EXPECT_EQ(scoped_ids("   ").size(), 7u);
  EXPECT_EQ(scoped_ids(nullptr).size(), 7u);
  // A missing task is a null result and not an error.
  EXPECT_EQ(call("get_task_by_id", Json{{"id", "missing"}}), "ok null");
  Json one = value("get_task_by_id", Json{{"id", "undated"}});
  EXPECT_EQ(one["pageIds"], Json({"P/c", "P"}));
}

}  // namespace
}  // namespace kestry::planner
