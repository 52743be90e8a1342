// The request of `ai_generate` read through the dispatcher, with the texts the front end gets,
// and the precedence between the request's fields and its context payload.
#include <gtest/gtest.h>

#include <string>

#include "ai/request_precedence.h"
#include "ai/request_records.h"
#include "common/json_record.h"
#include "support/app_harness.h"

namespace kestry::ai {
namespace {

// A payload that decodes reaches the body, which answers null whatever the reply does.
constexpr const char* kAccepted = "ok null";

// The detail is the reader's own text; what stands before it is put there by the dispatcher, so a
// case that expects this has passed through both.
std::string rejected(const std::string& detail) {
  return "error invalid args `payload` for command `ai_generate`: " + detail;
}

// The payload text inside the arguments object, read with its repeated keys kept, as a
// front end that sent them would be read.
std::string generate(test::AppHarness& h, const std::string& payload) {
  auto args = json::parse_strict(R"({"payload": )" + payload + "}");
  // A faulty test text becomes the answer, so the comparison fails under the name of its case.
  if (!args) return "bad test text: " + args.message();
  return test::answer_text(h.call("ai_generate", *args));
}

TEST(AiPayloadDecoding, TheDispatcherAnswersTheReadersTexts) {
  // An open tab may be written as an array of its three fields. Two and four elements are refused
  // with different texts: too few names the record, too many does not.
  const std::string tab3 = R"(["t", "Tab", "x"])";
  // Accepted cases show what the reader lets through: missing and null fields, unknown keys, and
  // an integer where a float is expected. Required fields are reported one at a time: an empty
  // context payload names `scopeMode`, and once that is given `scopeLabel` is named. The visited
  // case is 2^63, one more than the largest i64.
  const struct {
    const char* name;
    std::string payload;
    std::string answer;
  } cases[] = {
      {"empty object", "{}", kAccepted},
      {"unknown nested key skipped", R"({"prompt": "p", "extra": {"a": [1, {"b": 2}]}})", kAccepted},
      {"prompt twice", R"({"prompt": "a", "prompt": "b"})", rejected("duplicate field `prompt`")},
      {"cursor -1", R"({"cursorBlockIndex": -1})",
       rejected("invalid value: integer `-1`, expected u64")},
      {"cursor 2.5", R"({"cursorBlockIndex": 2.5})",
       rejected("invalid type: floating point `2.5`, expected u64")},
      {"cursor null", R"({"cursorBlockIndex": null})", kAccepted},
      {"empty context payload", R"({"contextPayload": {}})",
       rejected("missing field `scopeMode`")},
      {"context payload without label", R"({"contextPayload": {"scopeMode": "manual"}})",
       rejected("missing field `scopeLabel`")},
      {"context payload not a record", R"({"contextPayload": "x"})",
       rejected("invalid type: string \"x\", expected struct ContextPayload")},
      {"tab of 2", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "openTabs": [["t", "x"]]}})",
       rejected("invalid length 2, expected struct ContextOpenTab with 3 elements")},
      {"tab of 3", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "openTabs": [)" + tab3 + "]}}",
       kAccepted},
      {"tab of 4", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "openTabs": [["t", "T", "x", "y"]]}})",
       rejected("invalid length 4, expected fewer elements in array")},
      {"score 3", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "calendarEvents": [)"
                  R"({"id": "e", "title": "E", "startTime": "s", "relevanceScore": 3, "sourceTitle": "c"}]}})",
       kAccepted},
      {"score \"3\"", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "calendarEvents": [)"
                    R"({"id": "e", "title": "E", "startTime": "s", "relevanceScore": "3", "sourceTitle": "c"}]}})",
       rejected("invalid type: string \"3\", expected f64")},
      {"visited 2^63", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "recentPages": [)"
                       R"({"id": "p", "title": "P", "excerpt": "x", "lastVisitedAt": 9223372036854775808}]}})",
       rejected("invalid value: integer `9223372036854775808`, expected i64")},
      {"visited absent", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "recentPages": [)"
                         R"({"id": "p", "title": "P", "excerpt": "x"}]}})",
       kAccepted},
      {"task without source", R"({"contextPayload": {"scopeMode": "m", "scopeLabel": "l", "tasks": [)"
                              R"({"id": "t", "title": "T", "status": "todo"}]}})",
       rejected("missing field `sourceTitle`")},
      {"tab ids holding a number", R"({"openTabIds": ["a", 1]})",
       rejected("invalid type: integer `1`, expected a string")},
      {"tab ids as one text", R"({"openTabIds": "a"})",
       rejected("invalid type: string \"a\", expected a sequence")},
      {"request id by key", R"({"requestId": "r-1"})", kAccepted},
      {"request id not a text", R"({"requestId": 5})",
       rejected("invalid type: integer `5`, expected a string")},
  };
  // One harness serves the whole table; a refused payload must leave the dispatcher able to answer
  // the next case.
  test::AppHarness h;
  for (const auto& c : cases) {
    EXPECT_EQ(generate(h, c.payload), c.answer) << c.name;
  }
}

TEST(AiPayloadDecoding, TheArrayFormHasItsTwentyFourFields) {
  Json fields = Json::array();
  // By position, null stands for a field not given; `prompt` is at index 0 and
  // `regeneration_count` at 23, the last.
  for (int i = 0; i < 24; ++i) fields.push_back(nullptr);
  fields[0] = "hello";
  fields[23] = 2;
  auto read = read_ai_payload(fields);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(read->prompt, "hello");
  EXPECT_EQ(read->regeneration_count, 2u);
  EXPECT_FALSE(read->request_id);

  // `requestId` has no place in the array form: a 25th element is refused for its length rather
  // than read as the id. It is reached by key, as below.
  fields.push_back("r-1");
  EXPECT_EQ(read_ai_payload(fields).message(), "invalid length 25, expected fewer elements in array");
  EXPECT_EQ(read_ai_payload(Json::array({"p"})).message(),
            "invalid length 1, expected struct AiPayload with 24 elements");

  auto by_key = read_ai_payload(Json{{"requestId", "r-1"}, {"prompt", "p"}});
  ASSERT_TRUE(by_key);
  EXPECT_EQ(by_key->request_id, "r-1");
}

AiPayload payload(const char* text) {
  auto value = json::parse_strict(text);
  EXPECT_TRUE(value) << value.message();
  // After a failed parse an empty object is read instead, so the failure is recorded by the EXPECT
  // above and the code does not dereference an empty result.
  auto read = read_ai_payload(value ? *value : Json::object());
  EXPECT_TRUE(read) << read.message();
  return read ? *read : AiPayload{};
}

TEST(RequestPrecedence, TheFirstGivenSourceWins) {
  using V = std::vector<std::string>;
  // Each value has several sources here, so the results show the order. For the active page `ctx`
  // beats `page`, `req` and the title `T`; for the manual pages `cm` beats `rm` and `node`.
  const char* full = R"({
    "title": "T", "activePageId": "req", "openTabIds": ["r1"], "scopeMode": "manual",
    "manualScopePageIds": ["rm"], "mentionedPages": ["rp"], "scopeNodeId": "node",
    "cursorBlockIndex": 4,
    "contextPayload": {"scopeMode": "follow_me", "scopeLabel": "L", "activePageId": "ctx",
      "activePage": {"id": "page", "title": "P", "content": ""}, "openTabIds": [],
      "openTabs": [{"id": "tab", "title": "", "excerpt": ""}], "manualScopePageIds": ["cm"],
      "inlineMentionOverrides": ["co"], "cursorBlockIndex": 7}})";
  const ResolvedRequest all = resolve_oskel_request(payload(full));
  EXPECT_EQ(all.scope_mode, "follow_me");
  EXPECT_EQ(all.active_page_id, "ctx");
  // Presence decides, not content: the empty list beats both the tab `tab` and the request's `r1`.
  EXPECT_EQ(all.open_tab_ids, V{}) << "an empty list in the payload is a choice";
  EXPECT_EQ(all.manual_scope_page_ids, V{"cm"});
  EXPECT_EQ(all.mentioned_pages, V{"co"});
  EXPECT_EQ(all.cursor_block_index, 7u);

  // Without the payload's own ids, those inside its `activePage` and `openTabs` come next, still
  // ahead of the request's `req` and `r1`. `scopeNodeId` fills the manual pages when neither list
  // is given, and the cursor falls back to the request's 4.
  const ResolvedRequest second = resolve_oskel_request(payload(R"({
    "title": "T", "activePageId": "req", "openTabIds": ["r1"], "scopeNodeId": "node",
    "cursorBlockIndex": 4,
    "contextPayload": {"scopeMode": "x", "scopeLabel": "L",
      "activePage": {"id": "page", "title": "P", "content": ""},
      "openTabs": [{"id": "tab", "title": "", "excerpt": ""}]}})"));
  EXPECT_EQ(second.active_page_id, "page");
  EXPECT_EQ(second.open_tab_ids, V{"tab"});
  EXPECT_EQ(second.manual_scope_page_ids, V{"node"});
  EXPECT_EQ(second.cursor_block_index, 4u);

  const ResolvedRequest bare = resolve_oskel_request(payload(R"({"title": "T"})"));
  EXPECT_EQ(bare.scope_mode, "everything");
  // With no page named anywhere, the title serves as the id of the active page.
  EXPECT_EQ(bare.active_page_id, "T");
  EXPECT_TRUE(bare.open_tab_ids.empty());
  EXPECT_TRUE(bare.manual_scope_page_ids.empty());
  EXPECT_FALSE(bare.cursor_block_index);

  const AiPayload toval = payload(R"({"title": "T", "contextPayload": {"scopeMode": "manual", "scopeLabel": "L", "activePageId": "c"}})");
  // Toval takes neither the mode nor the page from the context payload: `manual` and `c` are
  // passed over for `follow_me` and the title.
  EXPECT_EQ(toval_scope_mode(toval), "follow_me");
  EXPECT_EQ(toval_active_page_id(toval), "T");
}

}  // namespace
}  // namespace kestry::ai
