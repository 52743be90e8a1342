/*
 * Settles which of several overlapping request fields apply to a reply. For Oskel the nested
 * context payload is consulted first and the top-level fields serve as fallbacks, field by field;
 * the Toval functions read the top-level fields only. Presence decides, not content: an empty list
 * in the context still overrides a filled one outside it.
 */
#include "ai/request_precedence.h"

namespace kestry::ai {

ResolvedRequest resolve_oskel_request(const AiPayload& payload) {
  ResolvedRequest r;
  const ContextPayload* context =
      payload.context_payload ? &*payload.context_payload : nullptr;

  // Once a context payload exists its scope mode is final, and the top-level one is not consulted.
  r.scope_mode = context ? context->scope_mode : payload.scope_mode.value_or("everything");

  if (context && context->active_page_id) {
    r.active_page_id = context->active_page_id;
  } else if (context && context->active_page) {
    r.active_page_id = context->active_page->id;
  } else if (payload.active_page_id) {
    r.active_page_id = payload.active_page_id;
  } else {
    // The title is the last resort for the page id, and the result stays empty if there is no
    // title either.
    r.active_page_id = payload.title;
  }

  if (context && context->open_tab_ids) {
    r.open_tab_ids = *context->open_tab_ids;
  } else if (context && context->open_tabs) {
    for (const auto& tab : *context->open_tabs) r.open_tab_ids.push_back(tab.id);
  } else if (payload.open_tab_ids) {
    r.open_tab_ids = *payload.open_tab_ids;
  }

  if (context && context->manual_scope_page_ids) {
    r.manual_scope_page_ids = *context->manual_scope_page_ids;
  } else if (payload.manual_scope_page_ids) {
    r.manual_scope_page_ids = *payload.manual_scope_page_ids;
  } else if (payload.scope_node_id) {
    // A single scope node becomes a one-entry list, used only when neither page list was sent.
    r.manual_scope_page_ids = {*payload.scope_node_id};
  }

  if (context && context->inline_mention_overrides) {
    r.mentioned_pages = *context->inline_mention_overrides;
  } else if (payload.mentioned_pages) {
    r.mentioned_pages = *payload.mentioned_pages;
  }

  r.cursor_block_index = context && context->cursor_block_index ? context->cursor_block_index
                                                                : payload.cursor_block_index;
  return r;
}

// The default differs from Oskel's: "follow_me" here, "everything" there.
std::string toval_scope_mode(const AiPayload& payload) {
  return payload.scope_mode.value_or("follow_me");
}

std::optional<std::string> toval_active_page_id(const AiPayload& payload) {
  return payload.active_page_id ? payload.active_page_id : payload.title;
}

}  // namespace kestry::ai
