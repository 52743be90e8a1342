// The JSON form of the image and dictionary operations: tag, fields in order, null optionals.
#include "db/workspace_op.h"

#include <gtest/gtest.h>

namespace kestry::db {
namespace {

// Operations pass through to_json and dump_json and are compared as finished text, so a renamed
// tag, a moved key or a stray space fails the test just as a wrong value does.
TEST(LibraryOps, ImageAndDictionaryKindsAndFields) {
  struct Case {
    // The operations are filled by position, so the field order of their structs matters here. In
    // the first case height is nullopt and has to appear as "height":null, not drop out.
    WorkspaceOp op;
    const char* json;
  } cases[] = {
      {SaveImageOp{"img_1", "a.png", "image/png", "blob_ref:ab", 4, std::nullopt, 9, "t"},
       R"({"type":"saveImage","id":"img_1","filename":"a.png","mime_type":"image/png",)"
       R"("data_or_blob_ref":"blob_ref:ab","width":4,"height":null,"size_bytes":9,)"
       R"("created_at":"t"})"},
      {DeleteImageOp{"img_1"}, R"({"type":"deleteImage","id":"img_1"})"},
      {ImportDictionaryOp{"dict_1", "Med", std::nullopt, {"a", "b"}, "c", "u"},
       R"({"type":"importDictionary","id":"dict_1","name":"Med","language":null,)"
       R"("words":["a","b"],"created_at":"c","updated_at":"u"})"},
      {DeleteDictionaryOp{"dict_1"}, R"({"type":"deleteDictionary","id":"dict_1"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump_json(to_json(c.op)), c.json);
}

}  // namespace
}  // namespace kestry::db
