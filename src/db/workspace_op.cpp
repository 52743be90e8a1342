/*
 * Turns a workspace operation into a JSON object holding a type tag and the fields of whichever
 * alternative the operation holds. Two visitors share the work: one picks the tag, the other
 * writes the fields into the object that `to_json` owns. Both must accept every alternative, so a
 * new operation needs an overload in each.
 */
#include "db/workspace_op.h"

namespace kestry::db {
namespace {

// The views point at string literals, so they outlive the operation they were taken from.
struct KindOf {
  std::string_view operator()(const UpsertNoteOp&) const { return "upsertNote"; }
  std::string_view operator()(const CreateFolderOp&) const { return "createFolder"; }
  std::string_view operator()(const DeleteNoteOrFolderOp&) const { return "deleteNoteOrFolder"; }
  std::string_view operator()(const RenameNoteOrFolderOp&) const { return "renameNoteOrFolder"; }
  std::string_view operator()(const UpsertTaskOp&) const { return "upsertTask"; }
  std::string_view operator()(const DeleteTaskOp&) const { return "deleteTask"; }
  std::string_view operator()(const UpsertEventOp&) const { return "upsertEvent"; }
  std::string_view operator()(const DeleteEventOp&) const { return "deleteEvent"; }
  std::string_view operator()(const ClearWorkspacePagesOp&) const {
    return "clearWorkspacePages";
  }
  std::string_view operator()(const ResetWorkspaceOp&) const { return "resetWorkspace"; }
};

struct Fields {
  // Being a reference, it lets the const overloads write to the caller's object, which must
  // outlive the visit.
  Json& out;
  void operator()(const UpsertNoteOp& op) const {
    out["relative_path"] = op.relative_path;
    out["content"] = op.content;
    // Assigned unconditionally, so the key is present even when the operation has no value for it.
    out["base_hash"] = json_or_null(op.base_hash);
    out["cover_image"] = json_or_null(op.cover_image);
    out["cover_width"] = json_or_null(op.cover_width);
    out["updated_at"] = op.updated_at;
  }
  void operator()(const CreateFolderOp& op) const { out["relative_path"] = op.relative_path; }
  void operator()(const DeleteNoteOrFolderOp& op) const {
    out["relative_path"] = op.relative_path;
  }
  void operator()(const RenameNoteOrFolderOp& op) const {
    out["old_relative_path"] = op.old_relative_path;
    out["new_relative_path"] = op.new_relative_path;
  }
  void operator()(const UpsertTaskOp& op) const {
    out["id"] = op.id;
    out["node_id"] = op.node_id;
    out["title"] = op.title;
    out["status"] = op.status;
    out["priority"] = json_or_null(op.priority);
    out["due_date"] = json_or_null(op.due_date);
  }
  void operator()(const DeleteTaskOp& op) const { out["id"] = op.id; }
  void operator()(const UpsertEventOp& op) const {
    out["id"] = op.id;
    out["node_id"] = json_or_null(op.node_id);
    out["title"] = op.title;
    out["start_time"] = op.start_time;
    out["end_time"] = op.end_time;
    out["is_all_day"] = op.is_all_day;
  }
  void operator()(const DeleteEventOp& op) const { out["id"] = op.id; }
  // Adds nothing to the type tag, but `std::visit` would not compile without it.
  void operator()(const ClearWorkspacePagesOp&) const {}
  void operator()(const ResetWorkspaceOp&) const {}
};

}  // namespace

std::string_view op_kind(const WorkspaceOp& op) { return std::visit(KindOf{}, op); }

// A `DeleteTaskOp` whose id is "t1" gives an object with `type` "deleteTask" and `id` "t1".
Json to_json(const WorkspaceOp& op) {
  Json out = Json::object();
  out["type"] = std::string(op_kind(op));
  std::visit(Fields{out}, op);
  return out;
}

}  // namespace kestry::db
