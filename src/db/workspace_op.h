// One synced change of the workspace, as the writers hand it to the sync layer: the kinds that
// pages, folders, tasks, events, images and dictionaries produce. Stored by sync with the kind
// tag "type" (camelCase) and the fields in snake_case, in the order below.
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
#include <vector>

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

// The image library and the custom spell-check dictionaries.
struct SaveImageOp {
  std::string id;
  std::string filename;
  std::string mime_type;
  std::string data_or_blob_ref;  // as the image row stores it
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  uint64_t size_bytes = 0;
  std::string created_at;
  bool operator==(const SaveImageOp&) const = default;
};

struct DeleteImageOp {
  std::string id;
  bool operator==(const DeleteImageOp&) const = default;
};

struct ImportDictionaryOp {
  std::string id;
  std::string name;
  std::optional<std::string> language;
  std::vector<std::string> words;
  std::string created_at;
  std::string updated_at;
  bool operator==(const ImportDictionaryOp&) const = default;
};

struct DeleteDictionaryOp {
  std::string id;
  bool operator==(const DeleteDictionaryOp&) const = default;
};

struct ClearWorkspacePagesOp {
  bool operator==(const ClearWorkspacePagesOp&) const = default;
};

struct ResetWorkspaceOp {
  bool operator==(const ResetWorkspaceOp&) const = default;
};

using WorkspaceOp =
    std::variant<UpsertNoteOp, CreateFolderOp, DeleteNoteOrFolderOp, RenameNoteOrFolderOp,
                 UpsertTaskOp, DeleteTaskOp, UpsertEventOp, DeleteEventOp, SaveImageOp,
                 DeleteImageOp, ImportDictionaryOp, DeleteDictionaryOp, ClearWorkspacePagesOp,
                 ResetWorkspaceOp>;

// "upsertNote", "createFolder", "deleteNoteOrFolder", "renameNoteOrFolder", "upsertTask",
// "deleteTask", "upsertEvent", "deleteEvent", "saveImage", "deleteImage", "importDictionary",
// "deleteDictionary", "clearWorkspacePages", "resetWorkspace".
std::string_view op_kind(const WorkspaceOp& op);

// {"type": <kind>, <snake_case fields in order>}; absent optionals are null, except a note's
// cover width, written "restricted" when absent.
Json to_json(const WorkspaceOp& op);

}  // namespace kestry::db
