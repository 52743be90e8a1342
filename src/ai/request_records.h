// The request of `ai_generate` (`AiPayload`) and the workspace context the front end assembles
// for Oskel (`ContextPayload` and its item records), read strictly: unknown keys skipped, a key
// given twice refused, null the same as absent for an optional field, and each record also
// accepted as the array of its fields in table order. Nothing writes these records.
//
// Thread-safety: plain value types; the readers are immutable once built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::ai {

struct ContextActivePage {
  std::string id;
  std::string title;
  std::string content;
  static const json::RecordReader<ContextActivePage>& json_reader();
};

struct ContextOpenTab {
  std::string id;
  std::string title;
  std::string excerpt;
  static const json::RecordReader<ContextOpenTab>& json_reader();
};

struct ContextHistoryMessage {
  std::string sender;
  std::string text;
  static const json::RecordReader<ContextHistoryMessage>& json_reader();
};

struct ContextRecentPage {
  std::string id;
  std::string title;
  std::string excerpt;
  std::optional<std::int64_t> last_visited_at;
  static const json::RecordReader<ContextRecentPage>& json_reader();
};

struct ContextTask {
  std::string id;
  std::string title;
  std::string status;
  std::optional<std::string> priority;
  std::optional<std::string> due_date;
  std::string source_title;
  static const json::RecordReader<ContextTask>& json_reader();
};

struct ContextCalendarEvent {
  std::string id;
  std::string title;
  std::string start_time;
  std::optional<std::string> end_time;
  double relevance_score = 0;
  std::string source_title;
  static const json::RecordReader<ContextCalendarEvent>& json_reader();
};

struct ContextPayload {
  std::string scope_mode;
  std::string scope_label;
  std::optional<std::string> active_page_id;
  std::optional<std::vector<std::string>> open_tab_ids;
  std::optional<std::vector<std::string>> manual_scope_page_ids;
  std::optional<std::uint64_t> cursor_block_index;
  std::optional<ContextActivePage> active_page;
  std::optional<std::vector<ContextOpenTab>> open_tabs;
  std::optional<std::vector<ContextHistoryMessage>> conversation_history;
  std::optional<std::vector<ContextRecentPage>> recent_pages;
  std::optional<std::vector<ContextTask>> tasks;
  std::optional<std::vector<ContextCalendarEvent>> calendar_events;
  std::optional<std::vector<std::string>> inline_mention_overrides;
  static const json::RecordReader<ContextPayload>& json_reader();
};

// 24 fields in the array form. `requestId`, which the reply stream echoes back, is read by key
// only, so arrays written for the 24 fields keep their meaning.
struct AiPayload {
  std::optional<std::string> prompt;
  std::optional<std::string> selected_text;
  std::optional<std::string> page_context;
  std::optional<std::string> title;
  std::optional<std::string> model;
  std::optional<std::vector<std::string>> blocks_above;
  std::optional<std::vector<std::string>> blocks_below;
  std::optional<std::string> active_block;
  std::optional<std::uint64_t> cursor_block_index;
  std::optional<std::string> section_heading;
  std::optional<std::vector<std::string>> section_blocks;
  std::optional<std::vector<std::string>> outline_headings;
  std::optional<std::string> active_page_id;
  std::optional<std::vector<std::string>> open_tab_ids;
  std::optional<std::string> scope_mode;
  std::optional<std::vector<std::string>> manual_scope_page_ids;
  std::optional<std::vector<std::string>> mentioned_pages;
  std::optional<std::vector<std::string>> calendar_events;
  std::optional<Json> file_tree;
  std::optional<std::string> scope_node_id;
  std::optional<std::string> scope_label;
  std::optional<ContextPayload> context_payload;
  std::optional<std::string> device;
  std::optional<std::uint64_t> regeneration_count;
  std::optional<std::string> request_id;
  static const json::RecordReader<AiPayload>& json_reader();
};

// The payload, or the first decoding error as the JSON reader words it.
Result<AiPayload> read_ai_payload(const Json& value);

}  // namespace kestry::ai
