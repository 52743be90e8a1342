/*
 * Runs the image commands against the configured workspace and turns their results into JSON. The
 * two writes hand `db::write_recorded` a pair of callbacks, one that changes the row and one that
 * describes the change as an operation. The callbacks share local variables by reference, and the
 * second relies on the first having run. The listing only opens a connection and reads.
 */
#include "workspace/image_commands.h"

#include <optional>
#include <string>

#include "config/config_store.h"
#include "db/library_writes.h"
#include "db/local_op_log.h"
#include "db/record_id.h"
#include "db/recorded_write.h"
#include "db/workspace_op.h"
#include "workspace/blob_store.h"
#include "workspace/image_library.h"
#include "workspace/pages/page_workspace.h"

namespace kestry::workspace {
namespace {

// Stands in for the creation time when the new row's time cannot be read back.
constexpr const char* kUnknownTime = "Just now";

std::optional<std::string> configured_workspace() {
  return config::app_config_snapshot()->workspace_path;
}

}  // namespace

Result<Json> save_image(const SaveImageRequest& request) {
  const auto root = configured_workspace();
  if (!root) return fail(pages::kNoWorkspaceMessage);
  // Declared outside the callbacks because the row change fills them in, and both the operation
  // and the answer read them.
  db::NewImageRow row;
  std::string created_at = kUnknownTime;
  auto written = db::write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        row.id = db::new_record_id(conn, db::kImageId);
        row.vault_path = root;
        row.filename = request.filename;
        row.mime_type = request.mime_type;
        row.width = request.width;
        row.height = request.height;
        // The fallback is the length of the data as sent, so it is taken from the request and not
        // from `row.data`, which may soon hold a short reference.
        row.size_bytes = request.size_bytes.value_or(request.data.size());
        // Content the blob store refuses stays inline: the image is never lost.
        auto stored = store_content_blob(*root, request.data);
        row.data = stored ? *stored : request.data;
        if (auto inserted = db::insert_image_row(conn, row); !inserted)
          return fail(inserted.message());
        // The time is read back from the stored row, so the operation and the answer carry the
        // same value. Failing to read it does not fail the save.
        if (auto created = db::read_image_created_at(conn, row.id)) created_at = *created;
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // Carries `row.data`, so the operation holds the blob reference when the store accepted
        // the content, and the content itself otherwise.
        return db::SaveImageOp{row.id,    row.filename, row.mime_type,  row.data,
                               row.width, row.height,   row.size_bytes, created_at};
      });
  if (!written) return written.error();

  // Answers with `request.data`, so the caller gets the image back without a reference to resolve.
  db::ImageRecord record{row.id,    row.vault_path, row.filename,   row.mime_type, request.data,
                         row.width, row.height,     row.size_bytes, created_at};
  return db::to_json(record);
}

Result<Json> get_image_library() {
  const auto root = configured_workspace();
  if (!root) return fail(pages::kNoWorkspaceMessage);
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  Json list = Json::array();
  for (const db::ImageRecord& image : list_image_library(*conn, root))
    list.push_back(db::to_json(image));
  return list;
}

Result<Json> delete_image(const std::string& image_id) {
  const auto root = configured_workspace();
  if (!root) return fail(pages::kNoWorkspaceMessage);
  // Carries the outcome of the row change to the operation callback and to the answer.
  bool deleted = false;
  auto written = db::write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        auto removed = db::delete_image_row(conn, image_id);
        if (!removed) return fail(removed.message());
        deleted = *removed;
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // When no row was deleted there is nothing to record. The command still succeeds and
        // answers false.
        if (!deleted) return std::nullopt;
        return db::DeleteImageOp{image_id};
      });
  if (!written) return written.error();
  return Json(deleted);
}

}  // namespace kestry::workspace
