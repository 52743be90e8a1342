/*
 * Pins the JSON text of op-log entries in both directions. Writing is strict: each kind of
 * operation has one exact text, which must parse back to an equal entry. Reading is looser, and a
 * table of accepted and refused texts marks how far that goes. Entries are built by entry_of() for
 * writing and by with_op() for reading, so a test varies the operation while the fields around it
 * stay valid.
 */
#include "sync/oplog_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::sync {
namespace {

OpLogEntry entry_of(db::WorkspaceOp op, std::uint64_t seq = 7) {
  return OpLogEntry{"dev_0123456789ab", seq, "018bcfe56800-0002-dev_0123456789ab", std::move(op)};
}

// The wrapper is a valid entry by itself, so a refused text can be blamed on the operation put
// into it.
std::string with_op(const std::string& op) {
  return R"({"device_id":"d","seq":1,"hlc":"h","op":)" + op + "}";
}

TEST(OplogEntry, EveryKindRoundTripsInTheWritersForm) {
  struct Case {
    db::WorkspaceOp op;
    const char* json;
  };
  const std::vector<Case> cases = {
      {db::UpsertNoteOp{"n/a", "q\"\\\n\x01é", "ab", std::nullopt, "full", -5},
       R"({"type":"upsertNote","relative_path":"n/a","content":"q\"\\\n\u0001é","base_hash":"ab",)"
       R"("cover_image":null,"cover_width":"full","updated_at":-5})"},
      {db::CreateFolderOp{"f"}, R"({"type":"createFolder","relative_path":"f"})"},
      {db::DeleteNoteOrFolderOp{"f"}, R"({"type":"deleteNoteOrFolder","relative_path":"f"})"},
      {db::RenameNoteOrFolderOp{"a", "b"},
       R"({"type":"renameNoteOrFolder","old_relative_path":"a","new_relative_path":"b"})"},
      {db::UpsertTaskOp{"t", "", "T", "todo", std::nullopt, "2026-01-02"},
       R"({"type":"upsertTask","id":"t","node_id":"","title":"T","status":"todo",)"
       R"("priority":null,"due_date":"2026-01-02"})"},
      {db::DeleteTaskOp{"t"}, R"({"type":"deleteTask","id":"t"})"},
      {db::ClearWorkspacePagesOp{}, R"({"type":"clearWorkspacePages"})"},
      {db::ResetWorkspaceOp{}, R"({"type":"resetWorkspace"})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.json);
    const std::string text = serialize_oplog_entry(entry_of(test.op));
    EXPECT_EQ(text, R"({"device_id":"dev_0123456789ab","seq":7,"hlc":"018bcfe56800-0002-)"
                    R"(dev_0123456789ab","op":)" +
                        std::string(test.json) + "}");
    // Comparing the text alone would miss a field that the reader drops or mixes up, so the parsed
    // entry is compared as well.
    auto back = parse_oplog_entry(text);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, entry_of(test.op));
  }
}

// The reader refuses a note whose cover_width is missing or null, so the writer has to put in a
// value. Such a note therefore comes back with "restricted" in place of the empty optional, which
// is why it is not among the round trips above.
TEST(OplogEntry, ANoteWithoutCoverWidthIsWrittenRestricted) {
  const std::string text =
      serialize_oplog_entry(entry_of(db::UpsertNoteOp{"n", "c", {}, {}, {}, 1}));
  EXPECT_NE(text.find(R"("cover_width":"restricted")"), std::string::npos) << text;
}

TEST(OplogEntry, ReadingTable) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // Unknown keys are ignored, but a known key given twice is refused, in the entry and in the
  // operation alike. Both may also be arrays with the values in field order, the operation's type
  // coming first, so ["renameNoteOrFolder","a"] fails for want of the new path. The number cases
  // sit at the edges: updated_at is signed, so 9223372036854775808 is one too many, while seq is
  // unsigned and takes 18446744073709551615 but neither -1 nor 1.5.
  const std::vector<Case> cases = {
      {"OptionalsLeftOut",
       with_op(R"({"type":"upsertNote","relative_path":"n","content":"c",)"
               R"("cover_width":"w","updated_at":1})"),
       true},
      {"CoverWidthMissing",
       with_op(R"({"type":"upsertNote","relative_path":"n","content":"c","updated_at":1})"), false},
      {"CoverWidthNull",
       with_op(R"({"type":"upsertNote","relative_path":"n","content":"c",)"
               R"("cover_width":null,"updated_at":1})"),
       false},
      {"UpdatedAtMissing",
       with_op(R"({"type":"upsertNote","relative_path":"n","content":"c","cover_width":"w"})"),
       false},
      {"UpdatedAtOverI64",
       with_op(R"({"type":"upsertNote","relative_path":"n","content":"c",)"
               R"("cover_width":"w","updated_at":9223372036854775808})"),
       false},
      {"ClearWithExtraKey", with_op(R"({"type":"clearWorkspacePages","x":1})"), true},
      {"TypeNotFirst", with_op(R"({"id":"t","type":"deleteTask"})"), true},
      {"TypeUpperCase", with_op(R"({"type":"DeleteTask","id":"t"})"), false},
      {"TypeUnknown", with_op(R"({"type":"renameTask","id":"t"})"), false},
      {"TypeNumber", with_op(R"({"type":5,"id":"t"})"), false},
      {"TypeMissing", with_op(R"({"id":"t"})"), false},
      {"TypeTwice", with_op(R"({"type":"deleteTask","type":"deleteTask","id":"t"})"), false},
      {"FieldTwice", with_op(R"({"type":"deleteTask","id":"t","id":"u"})"), false},
      {"WrongFieldType", with_op(R"({"type":"deleteTask","id":1})"), false},
      {"OpArrayForm", with_op(R"(["renameNoteOrFolder","a","b"])"), true},
      {"OpArrayTooShort", with_op(R"(["renameNoteOrFolder","a"])"), false},
      {"EntryArrayForm", R"(["d",1,"h",{"type":"resetWorkspace"}])", true},
      {"EntryExtraKey",
       R"({"v":2,"device_id":"d","seq":1,"hlc":"h","op":{"type":"resetWorkspace"}})", true},
      {"EntryKeyTwice",
       R"({"device_id":"d","device_id":"e","seq":1,"hlc":"h","op":{"type":"resetWorkspace"}})",
       false},
      {"SeqMax",
       R"({"device_id":"d","seq":18446744073709551615,"hlc":"h","op":["resetWorkspace"]})", true},
      {"SeqNegative", R"({"device_id":"d","seq":-1,"hlc":"h","op":["resetWorkspace"]})", false},
      {"SeqFraction", R"({"device_id":"d","seq":1.5,"hlc":"h","op":["resetWorkspace"]})", false},
      {"SeqMissing", R"({"device_id":"d","hlc":"h","op":["resetWorkspace"]})", false},
      {"TrailingText", with_op(R"(["resetWorkspace"])") + " x", false},
      {"SurroundingWhiteSpace", " \n" + with_op(R"(["resetWorkspace"])") + "\t", true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto read = parse_oplog_entry(test.text);
    // The message is asked for only when parsing failed, since a successful result has no error to
    // show.
    EXPECT_EQ(read.ok(), test.accepted) << (read ? std::string() : read.message());
  }
}

TEST(OplogEntry, NullAndAbsentOptionalsReadTheSame) {
  auto with_nulls = parse_oplog_entry(with_op(
      R"({"type":"upsertTask","id":"t","node_id":"","title":"T","status":"s","priority":null,"due_date":null})"));
  auto without = parse_oplog_entry(
      with_op(R"({"type":"upsertTask","id":"t","node_id":"","title":"T","status":"s"})"));
  ASSERT_TRUE(with_nulls && without);
  // The writer puts null where other texts may leave the key out, so both forms have to give the
  // same empty optionals for the entries to compare equal.
  EXPECT_EQ(*with_nulls, *without);
}

}  // namespace
}  // namespace kestry::sync
