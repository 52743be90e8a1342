/*
 * Answers the spell-check commands from two stores. Single words live in the application
 * configuration: each change copies the current snapshot, edits the list and saves the whole
 * configuration. Imported dictionaries live in the workspace database, so those commands first
 * need a configured workspace path and fail without one. Import and delete go through
 * write_recorded with two callbacks, one changing rows and one describing the change as an
 * operation. The second reads variables the first filled in, so it depends on running after it.
 */
#include "workspace/dictionary_commands.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "common/unicode.h"
#include "config/config_store.h"
#include "db/library_rows.h"
#include "db/library_writes.h"
#include "db/local_op_log.h"
#include "db/record_id.h"
#include "db/recorded_write.h"
#include "db/workspace_db.h"
#include "db/workspace_op.h"
#include "workspace/pages/page_workspace.h"

namespace kestry::workspace {
namespace {

// Shown as the creation and update time of an import when the stored times cannot be read back.
constexpr const char* kUnknownTime = "Just now";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Same bytes with only ASCII letters folded.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many bytes from `b` as
  // `a` has. "Kestry" equals "kestry", but "É" and "é" differ, since their bytes lie outside A to
  // Z.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// `copy` is a full configuration in which only the word list is replaced, so the other settings
// are saved as the snapshot had them. The reply carries the complete list after the change, not
// just the word concerned.
Result<Json> save_words(config::AppConfig copy, std::vector<std::string> words) {
  copy.custom_dictionary = words;
  if (auto saved = config::save_app_config(copy); !saved) return saved.error();
  return Json{{"customDictionary", std::move(words)}, {"success", true}};
}

std::vector<std::string> current_words(const config::AppConfig& config) {
  return config.custom_dictionary.value_or(std::vector<std::string>{});
}

}  // namespace

Result<Json> add_dictionary_word(std::string_view word) {
  config::AppConfig copy = *config::app_config_snapshot();
  std::vector<std::string> words = current_words(copy);
  const std::string trimmed = trim_unicode(word);
  const bool known = std::any_of(words.begin(), words.end(), [&](const std::string& entry) {
    return equal_ignoring_ascii_case(entry, trimmed);
  });
  // A blank or known word is no error: the unchanged list is saved and returned with success. With
  // "Maori" in the list, adding " maori " keeps "Maori" alone, in its first spelling.
  if (!trimmed.empty() && !known) words.push_back(trimmed);
  return save_words(std::move(copy), std::move(words));
}

Result<Json> remove_dictionary_word(std::string_view word) {
  config::AppConfig copy = *config::app_config_snapshot();
  std::vector<std::string> words = current_words(copy);
  const std::string trimmed = trim_unicode(word);
  // Removes each entry that matches under ASCII folding, whatever its case. A word that is not in
  // the list still gives success.
  std::erase_if(
      words, [&](const std::string& entry) { return equal_ignoring_ascii_case(entry, trimmed); });
  return save_words(std::move(copy), std::move(words));
}

Json get_available_spellcheck_languages() {
  // The last name spells its long a as the UTF-8 bytes C4 81; the escape ends there because "o" is
  // not a hexadecimal digit.
  static const std::pair<const char*, const char*> kLanguages[] = {
      {"en-US", "English (United States)"},
      {"en-GB", "English (United Kingdom)"},
      {"es", "Spanish"},
      {"fr", "French"},
      {"de", "German"},
      {"mi", "Te Reo M\xC4\x81ori"},
  };
  Json list = Json::array();
  for (const auto& [code, name] : kLanguages) list.push_back(Json{{"code", code}, {"name", name}});
  return list;
}

// Unlike the single words, these are compared with case kept: " cat", "cat", "Cat" and "" become
// "cat" and "Cat".
std::vector<std::string> normalize_dictionary_words(const std::vector<std::string>& words) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const std::string& word : words) {
    std::string trimmed = trim_unicode(word);
    // The limit counts bytes after trimming, not letters: 64 two-byte letters fit, 65 do not.
    // Longer words are dropped silently, not cut.
    if (trimmed.empty() || trimmed.size() > kMaxDictionaryWordBytes) continue;
    // insert copies the word into `seen`, so moving it into the result afterwards is fine; the
    // move must not come first.
    if (seen.insert(trimmed).second) kept.push_back(std::move(trimmed));
  }
  return kept;
}

Result<Json> import_custom_dictionary(const std::string& name,
                                      const std::optional<std::string>& language,
                                      const std::vector<std::string>& words) {
  const auto root = config::app_config_snapshot()->workspace_path;
  if (!root) return fail(pages::kNoWorkspaceMessage);
  // The id stays empty until the write callback runs, because new_record_id needs the connection.
  db::NewDictionary dictionary{"", root, name, language, normalize_dictionary_words(words)};

  std::string created_at = kUnknownTime;
  std::string updated_at = kUnknownTime;
  auto written = db::write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        dictionary.id = db::new_record_id(conn, db::kDictionaryId);
        if (auto inserted = db::insert_dictionary(conn, dictionary); !inserted)
          return fail(inserted.message());
        // Failing to read the times does not fail the import; both keep their placeholder text.
        if (auto times = db::read_dictionary_times(conn, dictionary.id))
          std::tie(created_at, updated_at) = *times;
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // The operation carries the id, the normalized words and the times settled by the first
        // callback, so it describes the rows as stored rather than the caller's raw input.
        return db::ImportDictionaryOp{dictionary.id, name,       language, dictionary.words,
                                      created_at,    updated_at};
      });
  if (!written) return written.error();
  // Built from local values without reading the row again. The count is that of the words kept, so
  // importing "a", "a" and "" reports 1.
  return db::to_json(db::CustomDictionary{dictionary.id, root, name, language,
                                          static_cast<int64_t>(dictionary.words.size()), created_at,
                                          updated_at});
}

Result<Json> get_custom_dictionaries() {
  const auto root = config::app_config_snapshot()->workspace_path;
  if (!root) return fail(pages::kNoWorkspaceMessage);
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  Json list = Json::array();
  for (const auto& dictionary : db::read_custom_dictionaries(*conn))
    list.push_back(db::to_json(dictionary));
  return list;
}

// An unknown id is not an error: the reply is then {"success": false}. Errors are left for a
// missing workspace or a failed write.
Result<Json> delete_custom_dictionary(const std::string& id) {
  const auto root = config::app_config_snapshot()->workspace_path;
  if (!root) return fail(pages::kNoWorkspaceMessage);
  bool deleted = false;
  auto written = db::write_recorded(
      *root,
      [&](const db::Connection& conn) -> Status {
        auto removed = db::delete_dictionary(conn, id);
        if (!removed) return fail(removed.message());
        deleted = *removed;
        return {};
      },
      [&](const db::Connection&) -> std::optional<db::WorkspaceOp> {
        // Nothing was removed, so there is no change to record as an operation.
        if (!deleted) return std::nullopt;
        return db::DeleteDictionaryOp{id};
      });
  if (!written) return written.error();
  return Json{{"success", deleted}};
}

Result<Json> get_dictionary_words(const std::optional<std::string>& dictionary_id) {
  const auto root = config::app_config_snapshot()->workspace_path;
  // Without a workspace this is an error rather than an empty list, so the caller can tell the two
  // apart.
  if (!root) return fail(pages::kNoWorkspaceMessage);
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  return Json(db::read_dictionary_words(*conn, dictionary_id));
}

}  // namespace kestry::workspace
