/*
 * Reads one operation from JSON by matching its tag against the kinds of the db::WorkspaceOp
 * variant. workspace_op_from_json finds the tag in either shape of the input and passes it with
 * the fields to read_kind, which steps through the variant's alternatives, refuses a null where
 * optional_member_required names a field, and lets the matching kind's reader build the value. The
 * order of the fields in a reader is part of the format, because the array form has no names.
 * Writing is left to the db layer, so the readers must keep to the keys and order it produces.
 */
#include "sync/workspace_op_codec.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/json_record.h"

namespace kestry::sync {
namespace {

using json::RecordReader;

// The fields of each kind in their declared order (the order of the array form).
template <class Op>
const RecordReader<Op>& reader();

// cover_width is the fifth field, index 4, and optional_member_required repeats that index by
// hand; a field added or moved before it means changing the index too.
template <>
const RecordReader<db::UpsertNoteOp>& reader() {
  // Built on the first call and shared afterwards; the language makes the initialisation of a
  // local static happen once even when threads race for it.
  static const auto r = RecordReader<db::UpsertNoteOp>("UpsertNote")
                            .required("relative_path", &db::UpsertNoteOp::relative_path)
                            .required("content", &db::UpsertNoteOp::content)
                            .optional("base_hash", &db::UpsertNoteOp::base_hash)
                            .optional("cover_image", &db::UpsertNoteOp::cover_image)
                            .required("cover_width", &db::UpsertNoteOp::cover_width)
                            .required("updated_at", &db::UpsertNoteOp::updated_at);
  return r;
}
template <>
const RecordReader<db::CreateFolderOp>& reader() {
  static const auto r = RecordReader<db::CreateFolderOp>("CreateFolder")
                            .required("relative_path", &db::CreateFolderOp::relative_path);
  return r;
}
template <>
const RecordReader<db::DeleteNoteOrFolderOp>& reader() {
  static const auto r = RecordReader<db::DeleteNoteOrFolderOp>("DeleteNoteOrFolder")
                            .required("relative_path", &db::DeleteNoteOrFolderOp::relative_path);
  return r;
}
template <>
const RecordReader<db::RenameNoteOrFolderOp>& reader() {
  static const auto r =
      RecordReader<db::RenameNoteOrFolderOp>("RenameNoteOrFolder")
          .required("old_relative_path", &db::RenameNoteOrFolderOp::old_relative_path)
          .required("new_relative_path", &db::RenameNoteOrFolderOp::new_relative_path);
  return r;
}
template <>
const RecordReader<db::UpsertTaskOp>& reader() {
  static const auto r = RecordReader<db::UpsertTaskOp>("UpsertTask")
                            .required("id", &db::UpsertTaskOp::id)
                            .required("node_id", &db::UpsertTaskOp::node_id)
                            .required("title", &db::UpsertTaskOp::title)
                            .required("status", &db::UpsertTaskOp::status)
                            .optional("priority", &db::UpsertTaskOp::priority)
                            .optional("due_date", &db::UpsertTaskOp::due_date);
  return r;
}
template <>
const RecordReader<db::DeleteTaskOp>& reader() {
  static const auto r =
      RecordReader<db::DeleteTaskOp>("DeleteTask").required("id", &db::DeleteTaskOp::id);
  return r;
}
template <>
const RecordReader<db::UpsertEventOp>& reader() {
  static const auto r = RecordReader<db::UpsertEventOp>("UpsertEvent")
                            .required("id", &db::UpsertEventOp::id)
                            .optional("node_id", &db::UpsertEventOp::node_id)
                            .required("title", &db::UpsertEventOp::title)
                            .required("start_time", &db::UpsertEventOp::start_time)
                            .required("end_time", &db::UpsertEventOp::end_time)
                            .required("is_all_day", &db::UpsertEventOp::is_all_day);
  return r;
}
template <>
const RecordReader<db::DeleteEventOp>& reader() {
  static const auto r =
      RecordReader<db::DeleteEventOp>("DeleteEvent").required("id", &db::DeleteEventOp::id);
  return r;
}
template <>
const RecordReader<db::SaveImageOp>& reader() {
  static const auto r = RecordReader<db::SaveImageOp>("SaveImage")
                            .required("id", &db::SaveImageOp::id)
                            .required("filename", &db::SaveImageOp::filename)
                            .required("mime_type", &db::SaveImageOp::mime_type)
                            .required("data_or_blob_ref", &db::SaveImageOp::data_or_blob_ref)
                            .optional("width", &db::SaveImageOp::width)
                            .optional("height", &db::SaveImageOp::height)
                            .required("size_bytes", &db::SaveImageOp::size_bytes)
                            .required("created_at", &db::SaveImageOp::created_at);
  return r;
}
template <>
const RecordReader<db::DeleteImageOp>& reader() {
  static const auto r =
      RecordReader<db::DeleteImageOp>("DeleteImage").required("id", &db::DeleteImageOp::id);
  return r;
}
template <>
const RecordReader<db::ImportDictionaryOp>& reader() {
  static const auto r = RecordReader<db::ImportDictionaryOp>("ImportDictionary")
                            .required("id", &db::ImportDictionaryOp::id)
                            .required("name", &db::ImportDictionaryOp::name)
                            .optional("language", &db::ImportDictionaryOp::language)
                            .required("words", &db::ImportDictionaryOp::words)
                            .required("created_at", &db::ImportDictionaryOp::created_at)
                            .required("updated_at", &db::ImportDictionaryOp::updated_at);
  return r;
}
template <>
const RecordReader<db::DeleteDictionaryOp>& reader() {
  static const auto r = RecordReader<db::DeleteDictionaryOp>("DeleteDictionary")
                            .required("id", &db::DeleteDictionaryOp::id);
  return r;
}
// Without fields the tag says everything; the array form is then the tag alone, and the reader
// gets an empty array.
template <>
const RecordReader<db::ClearWorkspacePagesOp>& reader() {
  static const auto r = RecordReader<db::ClearWorkspacePagesOp>("ClearWorkspacePages");
  return r;
}
template <>
const RecordReader<db::ResetWorkspaceOp>& reader() {
  static const auto r = RecordReader<db::ResetWorkspaceOp>("ResetWorkspace");
  return r;
}

// A required text that the record keeps as optional (a note's cover width, absent in writers'
// hands) must still not be null in the text.
struct RequiredText {
  std::string_view key;
  // Index in the array form, counted from 0 after the tag has been taken off.
  std::size_t position;
};
// Gives a value for UpsertNote only: relative_path is 0, content 1, base_hash 2, cover_image 3,
// cover_width 4. For the other kinds it is empty and read_kind skips the null check.
template <class Op>
std::optional<RequiredText> optional_member_required() {
  if constexpr (std::is_same_v<Op, db::UpsertNoteOp>) return RequiredText{"cover_width", 4};
  return std::nullopt;
}

// Looks for an explicit null and nothing else. A field that is absent, or an array too short to
// reach the position, leaves `value` unset and passes, so reporting a missing field stays with the
// reader.
Status refuse_null(const Json& fields, const RequiredText& field) {
  const Json* value = nullptr;
  if (fields.is_array()) {
    if (field.position < fields.size()) value = &fields[field.position];
  } else if (fields.is_object()) {
    for (const auto& [key, element] : fields.get_ref<const Json::object_t&>()) {
      if (key == field.key) value = &element;
    }
  }
  if (value && value->is_null()) return json::invalid_type(*value, "a string");
  return {};
}

// Asks db::op_kind for the tag of a default-constructed Op, so each kind must be
// default-constructible. The static string owns the text, which keeps the returned view valid
// after the call.
template <class Op>
std::string_view tag_of() {
  static const std::string tag(db::op_kind(db::WorkspaceOp(Op{})));
  return tag;
}

// Reads `fields` as the kind whose tag is `tag`, trying each kind of the variant in turn.
template <std::size_t I = 0>
Result<db::WorkspaceOp> read_kind(std::string_view tag, const Json& fields) {
  // One step past the last kind: no tag matched. The constexpr branch also keeps
  // variant_alternative_t from being instantiated with an index out of range.
  if constexpr (I == std::variant_size_v<db::WorkspaceOp>) {
    return fail("unknown variant `" + std::string(tag) + "`");
  } else {
    using Op = std::variant_alternative_t<I, db::WorkspaceOp>;
    // Exact, case-sensitive comparison; a mismatch moves on to the next kind, so the fields are
    // not looked at until the tag fits.
    if (tag != tag_of<Op>()) return read_kind<I + 1>(tag, fields);
    if (const auto field = optional_member_required<Op>()) {
      if (Status refused = refuse_null(fields, *field); !refused) return refused.error();
    }
    auto op = reader<Op>().read(fields);
    if (!op) return op.error();
    return db::WorkspaceOp(std::move(*op));
  }
}

}  // namespace

Json workspace_op_to_json(const db::WorkspaceOp& op) { return db::to_json(op); }

Result<db::WorkspaceOp> workspace_op_from_json(const Json& value) {
  if (value.is_array()) {
    // An empty array and one whose first element is not a string get the same error, since neither
    // has a usable tag.
    if (value.empty() || !value.front().is_string()) return fail("missing field `type`");
    Json fields = Json::array();
    // Dropping the tag makes the positions match the reader's order: for a note, [tag, "a.md",
    // "text"] becomes ["a.md", "text"], with relative_path at 0.
    for (std::size_t i = 1; i < value.size(); ++i) fields.push_back(value[i]);
    return read_kind(value.front().get_ref<const std::string&>(), fields);
  }
  if (!value.is_object()) return json::invalid_type(value, "internally tagged enum WorkspaceOp");
  const Json* tag = nullptr;
  // Walks the members instead of looking the key up, because a lookup would stop at one "type" and
  // hide a second.
  for (const auto& [key, element] : value.get_ref<const Json::object_t&>()) {
    if (key != "type") continue;
    if (tag) return json::duplicate_field("type");
    tag = &element;
  }
  if (!tag) return json::missing_field("type");
  if (!tag->is_string()) return json::invalid_type(*tag, "a string");
  // The object is passed on whole, so "type" is still among the members the reader sees.
  return read_kind(tag->get_ref<const std::string&>(), value);
}

}  // namespace kestry::sync
