/*
 * Reads all image rows, then replaces each blob reference by its content in place, so the order of
 * the query is kept and an unresolved image still has its entry.
 */
#include "workspace/image_library.h"

#include <utility>

#include "workspace/blob_store.h"

namespace kestry::workspace {

std::vector<db::ImageRecord> list_image_library(const db::Connection& conn,
                                                const std::optional<std::string>& workspace) {
  std::vector<db::ImageRecord> images = db::read_image_library(conn);
  const std::string root = workspace.value_or(std::string());
  for (db::ImageRecord& image : images) {
    if (auto resolved = resolve_blob_ref(root, image.data))
      image.data = std::move(resolved).value();
  }
  return images;
}

}  // namespace kestry::workspace
