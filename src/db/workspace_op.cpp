#include "db/workspace_op.h"

namespace kestry::db {
namespace {

Json optional_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

struct KindOf {
  std::string_view operator()(const UpsertNoteOp&) const { return "upsertNote"; }
  std::string_view operator()(const CreateFolderOp&) const { return "createFolder"; }
  std::string_view operator()(const DeleteNoteOrFolderOp&) const { return "deleteNoteOrFolder"; }
  std::string_view operator()(const RenameNoteOrFolderOp&) const { return "renameNoteOrFolder"; }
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
    out["base_hash"] = optional_json(op.base_hash);
    out["cover_image"] = optional_json(op.cover_image);
    out["cover_width"] = optional_json(op.cover_width);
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
