// Spell-check word lists: the user's single words (kept in the application configuration, so
// they follow the user across workspaces), the imported dictionaries of the workspace database,
// and the fixed list of spell-check languages the front end offers.
//
// Single words are kept trimmed, in the case they were first added, and never twice under ASCII
// case folding. Imported words are trimmed, at most 128 bytes, and distinct byte for byte.
//
// Thread-safety: callable from any thread; the import and the delete hold the workspace write
// lock across their transaction, the synced operation and the dirty mark.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace {

inline constexpr size_t kMaxDictionaryWordBytes = 128;

// {"customDictionary": [...], "success": true}
Result<Json> add_dictionary_word(std::string_view word);
Result<Json> remove_dictionary_word(std::string_view word);

// [{"code", "name"}, ...], never fails.
Json get_available_spellcheck_languages();

// The words an import stores, in their first order.
std::vector<std::string> normalize_dictionary_words(const std::vector<std::string>& words);

// The new CustomDictionary.
Result<Json> import_custom_dictionary(const std::string& name,
                                      const std::optional<std::string>& language,
                                      const std::vector<std::string>& words);
Result<Json> get_custom_dictionaries();
// {"success": whether the dictionary existed}
Result<Json> delete_custom_dictionary(const std::string& id);
Result<Json> get_dictionary_words(const std::optional<std::string>& dictionary_id);

}  // namespace kestry::workspace
