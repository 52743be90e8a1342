// The image library's commands: content to the blob store, the record as sent, synced
// operations only for real changes.
#include <gtest/gtest.h>

#include <string>

#include "db/local_op_log.h"
#include "support/workspace_commands.h"

namespace kestry::test {
namespace {

constexpr const char* kPicture = "data:image/png;base64,iVBORw0KGgo=";

class ImageCommands : public WorkspaceCommands {
 protected:
  // Keys in extra replace the defaults, and a null stays in the arguments as null instead of
  // removing the key.
  Json save(Json extra = Json::object()) {
    Json args{{"filename", "a.png"}, {"mimeType", "image/png"}, {"data", kPicture}};
    args.update(extra);
    return value("save_image", args);
  }
};

TEST_F(ImageCommands, SavedContentGoesToTheBlobStoreAndComesBackAsSent) {
  const Path root = make_workspace();
  // Creating the workspace may journal operations too; clearing here leaves the save as the only
  // one counted below.
  db::clear_journaled_local_ops();
  const Json record = save({{"width", 4}, {"height", 3}});
  const std::string id = record["id"];
  EXPECT_EQ(id.rfind("img_", 0), 0u);
  EXPECT_EQ(record["data"], kPicture);
  EXPECT_EQ(record["vaultPath"], root.string());
  EXPECT_EQ(record["width"], 4);
  // The size is that of the whole data URL as text, 22 characters of prefix and 12 of base64, so
  // 34, not the decoded picture.
  EXPECT_EQ(record["sizeBytes"], std::string(kPicture).size());

  const auto stored = rows(root, "SELECT data FROM images WHERE id = ?", {id});
  ASSERT_EQ(stored.size(), 1u);
  // The row keeps a reference while the reply keeps the picture, and the journaled operation must
  // carry the same reference as the row.
  EXPECT_EQ(stored[0].rfind("blob_ref:", 0), 0u);
  const auto ops = db::journaled_local_ops();
  ASSERT_EQ(ops.size(), 1u);
  // std::get throws if the operation is of another kind, which also fails the test.
  const auto& op = std::get<db::SaveImageOp>(ops[0]);
  EXPECT_EQ(op.data_or_blob_ref, stored[0]);
  EXPECT_EQ(op.created_at, record["createdAt"]);
  EXPECT_EQ(op.height, 3u);

  const Json library = value("get_image_library");
  ASSERT_EQ(library.size(), 1u);
  EXPECT_EQ(library[0]["data"], kPicture);
  EXPECT_EQ(library[0]["createdAt"], record["createdAt"]);
}

TEST_F(ImageCommands, SizeIsTheGivenOneOrTheUtf8Length) {
  make_workspace();
  struct Case {
    Json extra;
    uint64_t size;
  } cases[] = {
      {Json::object(), std::string(kPicture).size()},
      {{{"sizeBytes", 99999}}, 99999},
      {{{"sizeBytes", nullptr}, {"data", "\xC3\xA9t\xC3\xA9"}}, 5},
  };
  // A given size is taken as it is, even 99999 for 34 bytes of data. A null counts as not given,
  // and the three characters of the last case take 2 + 1 + 2 = 5 bytes in UTF-8.
  for (const Case& c : cases) EXPECT_EQ(save(c.extra)["sizeBytes"], c.size) << c.extra;
}

TEST_F(ImageCommands, TwoSavesInOneMillisecondMakeTwoImages) {
  make_workspace();
  // Both saves send identical arguments back to back, so neither the content nor the clock can be
  // relied on to tell the ids apart.
  const std::string first = save()["id"];
  const std::string second = save()["id"];
  EXPECT_NE(first, second);
  EXPECT_EQ(value("get_image_library").size(), 2u);
}

TEST_F(ImageCommands, DeleteRecordsOnlyWhatItRemoved) {
  const Path root = make_workspace();
  const std::string id = save()["id"];
  db::clear_journaled_local_ops();
  // An unknown id is answered with false, not with an error, and leaves no operation to sync.
  EXPECT_EQ(call("delete_image", Json{{"imageId", "img_none"}}), "ok false");
  EXPECT_TRUE(op_kinds().empty());
  EXPECT_EQ(call("delete_image", Json{{"imageId", id}}), "ok true");
  EXPECT_EQ(op_kinds(), std::vector<std::string>{"deleteImage"});
  EXPECT_TRUE(rows(root, "SELECT id FROM images").empty());
}

TEST_F(ImageCommands, WithoutAWorkspaceEveryCommandSaysSo) {
  // The arguments are complete for each command, so the error can only come from the absent
  // workspace.
  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"save_image", {{"filename", "a"}, {"mimeType", "image/png"}, {"data", "x"}}},
           {"get_image_library", Json::object()},
           {"delete_image", {{"imageId", "x"}}}}) {
    EXPECT_EQ(call(name, args), "error No active workspace configured") << name;
  }
}

}  // namespace
}  // namespace kestry::test
