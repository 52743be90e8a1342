// One synced change of the workspace, as the page writers hand it to the sync layer: the kinds
// that pages, folders, tasks and events produce. Stored by sync with the kind tag "type"
// (camelCase) and the fields in snake_case, in the order below.
//
//   record_local_op(workspace, conn, UpsertNoteOp{id, content, base_hash, ...});
//
// The record lives with the database layer, below both the page writers and sync, so that
// neither reaches into the other.
//
// Thread-safety: plain value types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"

namespace kestry::db {

struct UpsertNoteOp {
  std::string relative_path;
  std::string content;
  std::optional<std::string> base_hash;  // SHA-256 hex of the content before the write
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  int64_t updated_at = 0;  // Unix milliseconds
  bool operator==(const UpsertNoteOp&) const = default;
};

struct CreateFolderOp {
  std::string relative_path;
  bool operator==(const CreateFolderOp&) const = default;
};

struct DeleteNoteOrFolderOp {
  std::string relative_path;
  bool operator==(const DeleteNoteOrFolderOp&) const = default;
};

struct RenameNoteOrFolderOp {
  std::string old_relative_path;
  std::string new_relative_path;
  bool operator==(const RenameNoteOrFolderOp&) const = default;
};

struct UpsertTaskOp {
  std::string id;
  std::string node_id;  // the task's page, or the empty text
  std::string title;
  std::string status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  bool operator==(const UpsertTaskOp&) const = default;
};

struct DeleteTaskOp {
  std::string id;
  bool operator==(const DeleteTaskOp&) const = default;
};

struct UpsertEventOp {
  std::string id;
  std::optional<std::string> node_id;  // the event's page, or none
  std::string title;
  std::string start_time;
  std::string end_time;
  bool is_all_day = false;
  bool operator==(const UpsertEventOp&) const = default;
};

struct DeleteEventOp {
  std::string id;
  bool operator==(const DeleteEventOp&) const = default;
};

struct ClearWorkspacePagesOp {
  bool operator==(const ClearWorkspacePagesOp&) const = default;
};

struct ResetWorkspaceOp {
  bool operator==(const ResetWorkspaceOp&) const = default;
};

using WorkspaceOp = std::variant<UpsertNoteOp, CreateFolderOp, DeleteNoteOrFolderOp,
                                 RenameNoteOrFolderOp, UpsertTaskOp, DeleteTaskOp, UpsertEventOp,
                                 DeleteEventOp, ClearWorkspacePagesOp, ResetWorkspaceOp>;

// "upsertNote", "createFolder", "deleteNoteOrFolder", "renameNoteOrFolder", "upsertTask",
// "deleteTask", "upsertEvent", "deleteEvent", "clearWorkspacePages", "resetWorkspace".
std::string_view op_kind(const WorkspaceOp& op);

// {"type": <kind>, <snake_case fields in order>}; absent optionals are null.
Json to_json(const WorkspaceOp& op);

}  // namespace kestry::db
