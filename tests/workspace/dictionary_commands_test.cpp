// Spell-check words: the user's own list in the configuration and the imported dictionaries of
// the workspace database.
#include <gtest/gtest.h>

#include <string>

#include "config/config_store.h"
#include "support/workspace_commands.h"
#include "workspace/dictionary_commands.h"

namespace kestry::test {
namespace {

// Runs the spell-check commands through the shared workspace fixture. The user's own words live in
// the configuration and need no workspace, while the tests of imported dictionaries make one
// first.
class DictionaryCommands : public WorkspaceCommands {
 protected:
  // Words left in the configuration could show up in the next test, so the list is unset before
  // the base fixture is torn down.
  void TearDown() override {
    (void)config::update_app_config([](config::AppConfig& c) { c.custom_dictionary.reset(); });
    WorkspaceCommands::TearDown();
  }
  // Gives the list in the command's answer as JSON text, so order, spelling and count are checked
  // by one string.
  std::string words_after(const std::string& command, const std::string& word) {
    return dump_json(value(command, Json{{"word", word}})["customDictionary"]);
  }
};

// The steps share one list and depend on their order: each expected value is the list left by the
// step before, changed by one command.
TEST_F(DictionaryCommands, SingleWordsAreTrimmedAndKeptOnceUnderAsciiCase) {
  struct Step {
    const char* command;
    const char* word;
    const char* list;
  } steps[] = {
      {"add_dictionary_word", "  Kestry\t", R"(["Kestry"])"},
      {"add_dictionary_word", "kESTRY", R"(["Kestry"])"},
      {"add_dictionary_word", "   ", R"(["Kestry"])"},
      {"add_dictionary_word", "\xC3\x89t\xC3\xA9", R"(["Kestry","Été"])"},
      {"add_dictionary_word", "\xC3\xA9t\xC3\xA9", R"(["Kestry","Été","été"])"},
      {"remove_dictionary_word", "absent", R"(["Kestry","Été","été"])"},
      {"remove_dictionary_word", " KESTRY ", R"(["Été","été"])"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(words_after(s.command, s.word), s.list) << s.command << " " << s.word;
  // Looks at the stored configuration as well, since the answers alone would not show that the
  // change was kept.
  EXPECT_EQ(config::app_config_snapshot()->custom_dictionary,
            (std::vector<std::string>{"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));
}

TEST_F(DictionaryCommands, RemovingTakesEveryEntryThatMatches) {
  (void)config::update_app_config([](config::AppConfig& c) {
    // Set directly, because adding words through the command would not let these spellings stand
    // side by side.
    c.custom_dictionary = {{"Word", "x", "WORD", "word"}};
  });
  EXPECT_EQ(words_after("remove_dictionary_word", "word"), R"(["x"])");
}

TEST_F(DictionaryCommands, ImportedWordsAreTrimmedBoundedAndDistinctByteForByte) {
  // 128 letters are kept and 129 are dropped. `a` and ` a ` become one entry after trimming, but
  // `A` stays, unlike in the user's own list, where case is ignored.
  EXPECT_EQ(workspace::normalize_dictionary_words(
                {"a", " a ", "A", "", "  ", std::string(129, 'z'), std::string(128, 'y')}),
            (std::vector<std::string>{"a", "A", std::string(128, 'y')}));
}

TEST_F(DictionaryCommands, ImportListAndDeleteInTransactions) {
  const Path root = make_workspace();
  // Making the workspace may journal operations of its own; clearing them leaves just those of the
  // imports.
  db::clear_journaled_local_ops();
  const Json first = value("import_custom_dictionary",
                           Json{{"name", "Medical"}, {"words", {"a", " a ", "A", "", "b"}}});
  // Five words come in and three count: `a`, `A` and `b`.
  EXPECT_EQ(first["wordCount"], 3);
  EXPECT_EQ(first["language"], nullptr);
  EXPECT_EQ(std::string(first["id"]).rfind("dict_", 0), 0u);
  const Json second = value("import_custom_dictionary",
                            Json{{"name", "Te Reo"}, {"language", "mi"}, {"words", {"b", "c"}}});
  // One operation is journaled for each import, however many words it brings.
  EXPECT_EQ(op_kinds(), (std::vector<std::string>{"importDictionary", "importDictionary"}));

  // Without an id the words of both dictionaries are merged: `b` is in both but appears once, and
  // `A` sorts before `a` by byte value.
  EXPECT_EQ(call("get_dictionary_words"), R"(ok ["A","a","b","c"])");
  EXPECT_EQ(call("get_dictionary_words", Json{{"dictionaryId", second["id"]}}), R"(ok ["b","c"])");
  EXPECT_EQ(value("get_custom_dictionaries").size(), 2u);

  db::clear_journaled_local_ops();
  // An unknown id is not an error: the answer says that nothing was deleted, and nothing is
  // journaled.
  EXPECT_EQ(call("delete_custom_dictionary", Json{{"id", "dict_none"}}), R"(ok {"success":false})");
  EXPECT_TRUE(op_kinds().empty());
  EXPECT_EQ(call("delete_custom_dictionary", Json{{"id", first["id"]}}), R"(ok {"success":true})");
  EXPECT_EQ(op_kinds(), std::vector<std::string>{"deleteDictionary"});
  // `b` survives because the second dictionary holds it too.
  EXPECT_EQ(call("get_dictionary_words"), R"(ok ["b","c"])");
}

TEST_F(DictionaryCommands, AFailedImportLeavesNothing) {
  const Path root = make_workspace();
  {
    // The inner block closes this connection before the command runs; the trigger stays in the
    // database file.
    auto conn = db::open_workspace_db(root.string());
    ASSERT_TRUE(conn);
    // `fine` is accepted and `boom` aborts, so the failure can come when part of the import is
    // already written. The dictionary row and the first word must then be rolled back together.
    ASSERT_TRUE(conn->execute_batch(
        "CREATE TRIGGER refuse BEFORE INSERT ON dictionary_words WHEN NEW.word = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  }
  db::clear_journaled_local_ops();
  EXPECT_EQ(call("import_custom_dictionary", Json{{"name", "n"}, {"words", {"fine", "boom"}}}),
            "error refused");
  EXPECT_TRUE(rows(root, "SELECT id FROM custom_dictionaries").empty());
  EXPECT_TRUE(rows(root, "SELECT word FROM dictionary_words").empty());
  EXPECT_TRUE(op_kinds().empty());
}

TEST_F(DictionaryCommands, TheLanguagesAreTheFixedList) {
  const Json languages = value("get_available_spellcheck_languages");
  // Stops the test on a wrong count, before the entries are read by index.
  ASSERT_EQ(languages.size(), 6u);
  EXPECT_EQ(languages[0], (Json{{"code", "en-US"}, {"name", "English (United States)"}}));
  EXPECT_EQ(languages[5], (Json{{"code", "mi"}, {"name", "Te Reo M\xC4\x81ori"}}));
}

}  // namespace
}  // namespace kestry::test
