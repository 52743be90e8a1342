// The event commands: create, update and delete scoped events, list a scope's events (narrowed
// to a calendar when one is given) and read one.
//
// Each writer runs in one immediate transaction under the workspace write lock; the link
// writes whose failure the command accepts undo only their own statement. After the commit
// the change is recorded for sync (`upsertEvent` after a create or an update of an existing
// event, `deleteEvent` after a delete) and the encrypted image marked dirty.
//
// Thread-safety: called on the main thread; readers take no lock.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "planner/event_payloads.h"

namespace kestry::planner {

// The event as written (`ScopedEvent`), not read back.
Result<Json> create_scoped_event(const CreateEventPayload& payload);
// The event as stored afterwards.
Result<Json> update_scoped_event(const UpdateEventPayload& payload);
Status delete_scoped_event(const std::string& id);

// [] without an initialised workspace.
Result<Json> get_scoped_events(const std::optional<std::string>& scope_node_id,
                               const std::optional<std::string>& calendar_id);
// null without a workspace or for an id that names no event.
Result<Json> get_event_by_id(const std::string& id);

}  // namespace kestry::planner
