#include "db/workspace_op.h"

namespace kestry::db {
namespace {

struct KindOf {
  std::string_view operator()(const UpsertNoteOp&) const { return "upsertNote"; }
  std::string_view operator()(const CreateFolderOp&) const { return "createFolder"; }
  std::string_view operator()(const DeleteNoteOrFolderOp&) const { return "deleteNoteOrFolder"; }
  std::string_view operator()(const RenameNoteOrFolderOp&) const { return "renameNoteOrFolder"; }
  std::string_view operator()(const UpsertTaskOp&) const { return "upsertTask"; }
  std::string_view operator()(const DeleteTaskOp&) const { return "deleteTask"; }
  std::string_view operator()(const UpsertEventOp&) const { return "upsertEvent"; }
  std::string_view operator()(const DeleteEventOp&) const { return "deleteEvent"; }
  std::string_view operator()(const SaveImageOp&) const { return "saveImage"; }
  std::string_view operator()(const DeleteImageOp&) const { return "deleteImage"; }
  std::string_view operator()(const ImportDictionaryOp&) const { return "importDictionary"; }
  std::string_view operator()(const DeleteDictionaryOp&) const { return "deleteDictionary"; }
  std::string_view operator()(const ClearWorkspacePagesOp&) const {
    return "clearWorkspacePages";
  }
  std::string_view operator()(const ResetWorkspaceOp&) const { return "resetWorkspace"; }
};

struct Fields {
  Json& out;
  void operator()(const UpsertNoteOp& op) const {
    out["relative_path"] = op.relative_path;
    out["content"] = op.content;
    out["base_hash"] = json_or_null(op.base_hash);
    out["cover_image"] = json_or_null(op.cover_image);
    // Receivers require the width; a page without its own setting has this one.
    out["cover_width"] = op.cover_width.value_or("restricted");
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
  void operator()(const SaveImageOp& op) const {
    out["id"] = op.id;
    out["filename"] = op.filename;
    out["mime_type"] = op.mime_type;
    out["data_or_blob_ref"] = op.data_or_blob_ref;
    out["width"] = json_or_null(op.width);
    out["height"] = json_or_null(op.height);
    out["size_bytes"] = op.size_bytes;
    out["created_at"] = op.created_at;
  }
  void operator()(const DeleteImageOp& op) const { out["id"] = op.id; }
  void operator()(const ImportDictionaryOp& op) const {
    out["id"] = op.id;
    out["name"] = op.name;
    out["language"] = json_or_null(op.language);
    out["words"] = op.words;
    out["created_at"] = op.created_at;
    out["updated_at"] = op.updated_at;
  }
  void operator()(const DeleteDictionaryOp& op) const { out["id"] = op.id; }
  void operator()(const ClearWorkspacePagesOp&) const {}
  void operator()(const ResetWorkspaceOp&) const {}
};

}  // namespace

std::string_view op_kind(const WorkspaceOp& op) { return std::visit(KindOf{}, op); }

Json to_json(const WorkspaceOp& op) {
  Json out = Json::object();
  out["type"] = std::string(op_kind(op));
  std::visit(Fields{out}, op);
  return out;
}

}  // namespace kestry::db
