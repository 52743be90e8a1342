// Tags and their links to pages, tasks and events. No tag command is recorded for sync.
//
// Each writer runs in one immediate transaction under the workspace write lock.
//
// Thread-safety: called on the main thread; readers take no lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::planner {

struct CreateTagPayload {
  std::optional<std::string> id;
  std::string name;
  std::optional<std::string> color;
  std::optional<std::string> parent_id;
  std::optional<std::string> description;
  static const json::RecordReader<CreateTagPayload>& json_reader();
};

struct UpdateTagPayload {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> color;
  std::optional<std::string> parent_id;
  std::optional<bool> clear_parent_id;
  std::optional<std::string> description;
  std::optional<bool> clear_description;
  static const json::RecordReader<UpdateTagPayload>& json_reader();
};

Result<CreateTagPayload> read_create_tag_payload(const Json& value);
Result<UpdateTagPayload> read_update_tag_payload(const Json& value);

// [] without a workspace.
Result<Json> get_tags();
// A name held by another tag (without ASCII case) answers that tag and writes nothing.
Result<Json> create_tag(const CreateTagPayload& payload);
Result<Json> update_tag(const UpdateTagPayload& payload);
Status delete_tag(const std::string& id);

Status set_item_tags(const std::string& item_id, const std::string& item_type,
                     const std::vector<std::string>& tag_ids);
Status add_item_tag(const std::string& item_id, const std::string& item_type,
                    const std::string& tag_id);
Status remove_item_tag(const std::string& item_id, const std::string& item_type,
                       const std::string& tag_id);
// [] without a workspace.
Result<Json> get_item_tags(const std::string& item_id, const std::string& item_type);
Result<Json> get_tagged_items(const std::string& tag_id);

}  // namespace kestry::planner
