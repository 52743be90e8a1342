/*
 * Creates, changes, deletes and lists tags, and links them to pages, tasks and events. A JSON
 * payload becomes a struct through its json_reader, and the command then looks up the workspace.
 * Readers open their own connection and turn the rows into JSON, while writers put all their
 * statements in one write_in_transaction callback. Creating or updating a tag answers the row read
 * back from the table; the delete and link writers answer only success or failure.
 */
#include "planner/tag_commands.h"

#include "common/unicode.h"
#include "db/record_id.h"
#include "db/tag_rows.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/write_unit.h"

namespace kestry::planner {
namespace {

// The match is exact and case-sensitive: "task" passes, "Task" and an empty string do not. The two
// writers that add links ask this before they start a transaction.
bool is_tag_item_type(const std::string& type) {
  return type == "page" || type == "task" || type == "event";
}

// Text that is kept comes back as given, not trimmed; only absent or blank text becomes nullopt,
// which create_tag then stores as no value.
std::optional<std::string> unless_blank(const std::optional<std::string>& text) {
  if (!text || is_blank(*text)) return std::nullopt;
  return text;
}

// Lets a write that yields only a status serve as a write_in_transaction callback, which has to
// answer a Result<Json>. The null on success carries no information, and the callers drop it.
Result<Json> null_json(const db::DbStatus& status) {
  if (!status) return fail(status.message());
  return Json(nullptr);
}

}  // namespace

const json::RecordReader<CreateTagPayload>& CreateTagPayload::json_reader() {
  using P = CreateTagPayload;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const auto reader = json::RecordReader<P>("CreateTagPayload")
                                 .optional("id", &P::id)
                                 .required("name", &P::name)
                                 .optional("color", &P::color)
                                 .optional("parentId", &P::parent_id)
                                 .optional("description", &P::description);
  return reader;
}

const json::RecordReader<UpdateTagPayload>& UpdateTagPayload::json_reader() {
  using P = UpdateTagPayload;
  static const auto reader = json::RecordReader<P>("UpdateTagPayload")
                                 .required("id", &P::id)
                                 .optional("name", &P::name)
                                 .optional("color", &P::color)
                                 .optional("parentId", &P::parent_id)
                                 .optional("clearParentId", &P::clear_parent_id)
                                 .optional("description", &P::description)
                                 .optional("clearDescription", &P::clear_description);
  return reader;
}

Result<CreateTagPayload> read_create_tag_payload(const Json& value) {
  return CreateTagPayload::json_reader().read(value);
}

Result<UpdateTagPayload> read_update_tag_payload(const Json& value) {
  return UpdateTagPayload::json_reader().read(value);
}

// A missing workspace is a normal state here and gives an empty list, but a database that cannot
// be opened or read is an error, so callers can tell the two apart.
Result<Json> get_tags() {
  auto root = configured_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto tags = db::list_tags_with_counts(*conn);
  if (!tags) return fail(tags.message());
  return to_json_list(*tags);
}

// Looks the name up first and inserts only when no tag holds it. Both steps share one transaction,
// so no other writer can take the name between the lookup and the insert.
Result<Json> create_tag(const CreateTagPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    // The validated name, not the raw payload text, is used for both the lookup and the insert, so
    // the two agree on what counts as the same tag.
    auto name = db::validate_tag_name(p.name);
    if (!name) return name.error();
    auto existing = db::query_tag_by_name(conn, *name);
    // The tag already there is answered as it stands: the id, colour, parent and description in
    // the payload are ignored.
    if (existing) return to_json(*existing);
    // Only "no rows" means the name is free. Any other lookup error ends the command, otherwise a
    // failed read would lead to an insert.
    if (!existing.error().is_no_rows()) return fail(existing.message());
    db::Tag tag;
    // A blank id counts as absent and gets a generated one; a usable id is stored exactly as sent.
    tag.id = unless_blank(p.id) ? *p.id : db::new_record_id(conn, db::kTagId);
    tag.name = *name;
    tag.color = unless_blank(p.color);
    tag.parent_id = unless_blank(p.parent_id);
    tag.description = unless_blank(p.description);
    if (auto inserted = db::insert_tag(conn, tag); !inserted) return fail(inserted.message());
    auto stored = db::query_tag_by_id(conn, tag.id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

// Collects one assignment for each field present in the payload and leaves the other columns
// alone. The column text holds the whole SQL assignment, so a new entry needs its own "= ?" or "=
// NULL".
Result<Json> update_tag(const UpdateTagPayload& p) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  return write_in_transaction(*root, [&](const db::Connection& conn) -> Result<Json> {
    std::vector<std::pair<std::string, db::SqlValue>> sets;
    if (p.name) {
      auto name = db::validate_tag_name(*p.name);
      if (!name) return name.error();
      sets.emplace_back("name = ?", *name);
    }
    if (p.color) sets.emplace_back("color = ?", *p.color);
    // An unset parent_id means "leave it", so removing the parent needs a flag of its own. The
    // flag wins: with clearParentId true and parentId "t2" the parent becomes NULL. The
    // description below follows the same rule.
    if (p.clear_parent_id.value_or(false)) {
      sets.emplace_back("parent_id = NULL", nullptr);
    } else if (p.parent_id) {
      sets.emplace_back("parent_id = ?", *p.parent_id);
    }
    if (p.clear_description.value_or(false)) {
      sets.emplace_back("description = NULL", nullptr);
    } else if (p.description) {
      sets.emplace_back("description = ?", *p.description);
    }
    if (auto updated = db::update_tag_columns(conn, p.id, sets); !updated)
      return fail(updated.message());
    // Read in the same transaction, so the answer holds the new values next to the untouched ones.
    // If this read finds no row, the command fails.
    auto stored = db::query_tag_by_id(conn, p.id);
    if (!stored) return fail(stored.message());
    return to_json(*stored);
  });
}

Status delete_tag(const std::string& id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  auto done = write_in_transaction(
      *root, [&](const db::Connection& conn) { return null_json(db::delete_tag_rows(conn, id)); });
  if (!done) return done.error();
  return {};
}

Status set_item_tags(const std::string& item_id, const std::string& item_type,
                     const std::vector<std::string>& tag_ids) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  // Checked after the workspace, so without one the caller gets the workspace error even for a bad
  // type, and before the transaction, so a bad type writes nothing.
  if (!is_tag_item_type(item_type))
    return fail("Invalid item_type '" + item_type + "'. Must be 'page', 'task', or 'event'");
  auto done = write_in_transaction(*root, [&](const db::Connection& conn) {
    return null_json(db::replace_item_tags(conn, item_id, item_type, tag_ids));
  });
  if (!done) return done.error();
  return {};
}

Status add_item_tag(const std::string& item_id, const std::string& item_type,
                    const std::string& tag_id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  if (!is_tag_item_type(item_type)) return fail("Invalid item_type '" + item_type + "'");
  auto done = write_in_transaction(*root, [&](const db::Connection& conn) {
    return null_json(db::add_item_tag_link(conn, item_id, item_type, tag_id));
  });
  if (!done) return done.error();
  return {};
}

// The type goes to the delete as given, without the check the adding writers make.
Status remove_item_tag(const std::string& item_id, const std::string& item_type,
                       const std::string& tag_id) {
  auto root = writer_workspace(/*initialised=*/false);
  if (!root) return root.error();
  auto done = write_in_transaction(*root, [&](const db::Connection& conn) {
    return null_json(db::remove_item_tag_link(conn, item_id, item_type, tag_id));
  });
  if (!done) return done.error();
  return {};
}

Result<Json> get_item_tags(const std::string& item_id, const std::string& item_type) {
  auto root = configured_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto tags = db::list_item_tags(*conn, item_id, item_type);
  if (!tags) return fail(tags.message());
  return to_json_list(*tags);
}

// Answers only the id and type of each item, as {"itemId": ..., "itemType": ...}; a caller that
// needs titles or other fields has to load the items itself.
Result<Json> get_tagged_items(const std::string& tag_id) {
  auto root = configured_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto items = db::list_tagged_items(*conn, tag_id);
  if (!items) return fail(items.message());
  Json list = Json::array();
  for (const auto& [id, type] : *items) list.push_back(Json{{"itemId", id}, {"itemType", type}});
  return list;
}

}  // namespace kestry::planner
