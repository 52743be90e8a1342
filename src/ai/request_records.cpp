/*
 * Reads an AI request from JSON strictly, through one field table for each record. The nested
 * context records have their own tables, and the AiPayload table reaches them through its
 * contextPayload field. read_ai_payload is the way in: it first looks for requestId, which no
 * table knows, then runs the AiPayload table and adds the id to the result. Length errors from the
 * tables are reworded only there, as the last step before they leave.
 */
#include "ai/request_records.h"

#include <cstdlib>
#include <string_view>

namespace kestry::ai {

// Starts an empty table for one record. The calls chained onto it add the fields, and their order
// fixes the positions in the array form, so a new field in the middle shifts those after it.
template <class R>
static json::RecordReader<R> request_record(const char* name) {
  return json::RecordReader<R>(name);
}

const json::RecordReader<ContextActivePage>& ContextActivePage::json_reader() {
  using R = ContextActivePage;
  // Built on the first call. The language makes this initialisation safe when threads race, and
  // the returned reference stays valid until the program exits. The same holds for the other
  // tables below.
  static const auto reader = request_record<R>("ContextActivePage")
                                 .required("id", &R::id)
                                 .required("title", &R::title)
                                 .required("content", &R::content);
  return reader;
}

const json::RecordReader<ContextOpenTab>& ContextOpenTab::json_reader() {
  using R = ContextOpenTab;
  static const auto reader = request_record<R>("ContextOpenTab")
                                 .required("id", &R::id)
                                 .required("title", &R::title)
                                 .required("excerpt", &R::excerpt);
  return reader;
}

const json::RecordReader<ContextHistoryMessage>& ContextHistoryMessage::json_reader() {
  using R = ContextHistoryMessage;
  static const auto reader = request_record<R>("ContextHistoryMessage")
                                 .required("sender", &R::sender)
                                 .required("text", &R::text);
  return reader;
}

const json::RecordReader<ContextRecentPage>& ContextRecentPage::json_reader() {
  using R = ContextRecentPage;
  static const auto reader = request_record<R>("ContextRecentPage")
                                 .required("id", &R::id)
                                 .required("title", &R::title)
                                 .required("excerpt", &R::excerpt)
                                 .optional("lastVisitedAt", &R::last_visited_at);
  return reader;
}

const json::RecordReader<ContextTask>& ContextTask::json_reader() {
  using R = ContextTask;
  // sourceTitle comes after two optional fields, so an array must hold their places with null, as
  // in ["7", "Call", "open", null, null, "Notes"].
  static const auto reader = request_record<R>("ContextTask")
                                 .required("id", &R::id)
                                 .required("title", &R::title)
                                 .required("status", &R::status)
                                 .optional("priority", &R::priority)
                                 .optional("dueDate", &R::due_date)
                                 .required("sourceTitle", &R::source_title);
  return reader;
}

const json::RecordReader<ContextCalendarEvent>& ContextCalendarEvent::json_reader() {
  using R = ContextCalendarEvent;
  static const auto reader = request_record<R>("ContextCalendarEvent")
                                 .required("id", &R::id)
                                 .required("title", &R::title)
                                 .required("startTime", &R::start_time)
                                 .optional("endTime", &R::end_time)
                                 .required("relevanceScore", &R::relevance_score)
                                 .required("sourceTitle", &R::source_title);
  return reader;
}

const json::RecordReader<ContextPayload>& ContextPayload::json_reader() {
  using R = ContextPayload;
  // Only the mode and the label are required: a contextPayload of {} fails the whole request,
  // although AiPayload itself accepts {}. The lists are optional rather than plain so that an
  // empty list can be told from an absent one, which the precedence rules depend on.
  static const auto reader = request_record<R>("ContextPayload")
                                 .required("scopeMode", &R::scope_mode)
                                 .required("scopeLabel", &R::scope_label)
                                 .optional("activePageId", &R::active_page_id)
                                 .optional("openTabIds", &R::open_tab_ids)
                                 .optional("manualScopePageIds", &R::manual_scope_page_ids)
                                 .optional("cursorBlockIndex", &R::cursor_block_index)
                                 .optional("activePage", &R::active_page)
                                 .optional("openTabs", &R::open_tabs)
                                 .optional("conversationHistory", &R::conversation_history)
                                 .optional("recentPages", &R::recent_pages)
                                 .optional("tasks", &R::tasks)
                                 .optional("calendarEvents", &R::calendar_events)
                                 .optional("inlineMentionOverrides", &R::inline_mention_overrides);
  return reader;
}

const json::RecordReader<AiPayload>& AiPayload::json_reader() {
  using R = AiPayload;
  // Adding requestId here would make a 25th array position, so it stays out and this table skips
  // it as an unknown key. calendarEvents is a list of strings here, but a list of records in
  // ContextPayload. fileTree is kept as raw JSON, with no shape checked.
  static const auto reader = request_record<R>("AiPayload")
                                 .optional("prompt", &R::prompt)
                                 .optional("selectedText", &R::selected_text)
                                 .optional("pageContext", &R::page_context)
                                 .optional("title", &R::title)
                                 .optional("model", &R::model)
                                 .optional("blocksAbove", &R::blocks_above)
                                 .optional("blocksBelow", &R::blocks_below)
                                 .optional("activeBlock", &R::active_block)
                                 .optional("cursorBlockIndex", &R::cursor_block_index)
                                 .optional("sectionHeading", &R::section_heading)
                                 .optional("sectionBlocks", &R::section_blocks)
                                 .optional("outlineHeadings", &R::outline_headings)
                                 .optional("activePageId", &R::active_page_id)
                                 .optional("openTabIds", &R::open_tab_ids)
                                 .optional("scopeMode", &R::scope_mode)
                                 .optional("manualScopePageIds", &R::manual_scope_page_ids)
                                 .optional("mentionedPages", &R::mentioned_pages)
                                 .optional("calendarEvents", &R::calendar_events)
                                 .optional("fileTree", &R::file_tree)
                                 .optional("scopeNodeId", &R::scope_node_id)
                                 .optional("scopeLabel", &R::scope_label)
                                 .optional("contextPayload", &R::context_payload)
                                 .optional("device", &R::device)
                                 .optional("regenerationCount", &R::regeneration_count);
  return reader;
}

namespace {

// The request's readers word an array longer than its record as the front end's JSON reader
// does: "invalid length 4, expected fewer elements in array". The shared reader names the
// record in both directions, so the longer case is reworded here, where the error is final.
Error worded_for_requests(Error error) {
  // The rewording depends on the message's shape. From "invalid length 26, ... with 24 ..." it
  // takes n = 26, between the prefix and the first comma, and k = 24, after the last " with ".
  // Since 26 > 24 the text is replaced. A change to the shared reader's wording must be matched
  // here.
  constexpr std::string_view kPrefix = "invalid length ";
  constexpr std::string_view kWith = " with ";
  const std::string& text = error.message;
  if (!text.starts_with(kPrefix)) return error;
  const std::size_t with = text.rfind(kWith);
  if (with == std::string::npos) return error;
  const std::string found = text.substr(kPrefix.size(), text.find(',') - kPrefix.size());
  const unsigned long long n = std::strtoull(found.c_str(), nullptr, 10);
  const unsigned long long k = std::strtoull(text.c_str() + with + kWith.size(), nullptr, 10);
  // Too few elements: the shared reader's wording, which names the record, is kept.
  if (n <= k) return error;
  return fail("invalid length " + found + ", expected fewer elements in array");
}

// The first `requestId` problem of an object: its place among the object's keys and the error.
struct RequestIdFault {
  std::size_t at = 0;
  Error error;
};

// Walks the entries in order instead of looking the key up, because a lookup could not show that
// requestId occurs twice. On a duplicate, id may already hold the first value, so the caller must
// not use it when a fault is returned.
std::optional<RequestIdFault> request_id_fault(const Json& object, std::optional<std::string>& id) {
  bool seen = false;
  std::size_t at = 0;
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) {
    if (key == "requestId") {
      // A second key is refused even when its value equals the first. With the keys requestId,
      // prompt, requestId the fault is at 2.
      if (seen) return RequestIdFault{at, json::duplicate_field(key)};
      seen = true;
      // Reading an optional string keeps null the same as absent, as for the fields in the tables.
      auto read = json::read_value<std::optional<std::string>>(value);
      if (!read) return RequestIdFault{at, read.error()};
      id = std::move(*read);
    }
    ++at;
  }
  return std::nullopt;
}

}  // namespace

// `requestId` is read by key only, so the array form keeps its 24 fields; a fault in it is
// reported where it stands among the other keys, as the record's own faults are.
Result<AiPayload> read_ai_payload(const Json& value) {
  std::optional<std::string> request_id;
  std::optional<RequestIdFault> fault;
  // Only an object can carry requestId. An array skips the scan, so its request_id stays absent,
  // and other kinds of value are left for the record reader to refuse.
  if (value.is_object()) fault = request_id_fault(value, request_id);
  if (fault) {
    // The record's faults before the bad key come first (the record has no required fields).
    Json before = Json::object();
    // Copies exactly the entries in front of the fault: for a fault at 2, entries 0 and 1, and for
    // a fault at 0, none.
    std::size_t at = 0;
    for (const auto& [key, element] : value.get_ref<const Json::object_t&>()) {
      if (at++ == fault->at) break;
      // Appending to the underlying sequence keeps repeated keys, so a duplicate in front of the
      // bad requestId is still reported first.
      before.get_ref<Json::object_t&>().emplace_back(key, element);
    }
    // Read only for its error; the partial payload is thrown away.
    auto read = AiPayload::json_reader().read(before);
    if (!read) return worded_for_requests(read.error());
    return fault->error;
  }
  auto read = AiPayload::json_reader().read(value);
  if (!read) return worded_for_requests(read.error());
  // Set after the read, because the table skips the key and leaves this field empty.
  read->request_id = std::move(request_id);
  return read;
}

}  // namespace kestry::ai
