// The image library: stored blob references come back as the images they stand for.
#include "workspace/image_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/db_test_support.h"
#include "workspace/blob_store.h"

namespace kestry::workspace {
namespace {

constexpr const char* kPicture = "data:image/png;base64,AAAA";

class ImageLibrary : public db::test::OpenedWorkspace {
 protected:
  // Puts the picture in the blob store and returns its reference. A failed store is recorded as a
  // test failure and gives an empty string, so the caller goes on without dereferencing an error.
  std::string stored_picture() {
    auto ref = store_content_blob(ws.path(), kPicture);
    EXPECT_TRUE(ref && ref->rfind("blob_ref:", 0) == 0);
    return ref ? *ref : std::string();
  }
};

TEST_F(ImageLibrary, ResolvesReferencesAndKeepsWhatItCannotResolve) {
  const std::string ref = stored_picture();
  // It has the prefix of a reference, but nothing was stored under this name.
  const std::string unknown = "blob_ref:" + std::string(64, 'c');
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO images (id, filename, mime_type, data, created_at) VALUES "
      "('resolved', 'a.png', 'image/png', '" +
      ref +
      "', '2024-01-05'),"
      "('missing', 'b.png', 'image/png', '" +
      unknown +
      "', '2024-01-04'),"
      "('inline', 'd.png', 'image/png', 'data:image/png;base64,BB', '2024-01-02')"));
  auto images = list_image_library(*conn, ws.path());
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].data, kPicture);
  // A reference that cannot be resolved is returned as it is stored; the row is neither dropped
  // nor does it fail the whole list.
  EXPECT_EQ(images[1].data, unknown);
  // Data without the reference prefix is passed through.
  EXPECT_EQ(images[2].data, "data:image/png;base64,BB");
}

TEST_F(ImageLibrary, AnImageWhoseBlobFileWentKeepsItsReference) {
  const std::string ref = stored_picture();
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO images (id, filename, mime_type, data) VALUES ('i', 'a', 'image/png', '" + ref +
      "')"));
  // Resolving once first shows that the reference is good, so the second result can only come from
  // the removed folder. That second listing must look at the disk again and not answer from
  // memory.
  EXPECT_EQ(list_image_library(*conn, ws.path()).at(0).data, kPicture);
  std::filesystem::remove_all(blob_dir_path(ws.path()));
  EXPECT_EQ(list_image_library(*conn, ws.path()).at(0).data, ref);
}

}  // namespace
}  // namespace kestry::workspace
