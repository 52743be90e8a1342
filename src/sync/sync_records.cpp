/*
 * Copies database records member by member into JSON objects for the front end; texts, flags and
 * counts pass through unchanged, and only the renames are reshaped.
 */
#include "sync/sync_records.h"

namespace kestry::sync {

Json to_json(const db::SyncApplyReport& report) {
  Json renamed = Json::array();
  // A rename from a.md to b.md becomes ["a.md", "b.md"]; without renames the key still holds an
  // empty array, not null.
  for (const auto& [from, to] : report.renamed_notes) renamed.push_back(Json::array({from, to}));
  Json out = Json::object();
  out["opsApplied"] = report.ops_applied;
  out["modifiedNotes"] = report.modified_notes;
  out["renamedNotes"] = std::move(renamed);
  out["treeChanged"] = report.tree_changed;
  out["tasksOrEventsChanged"] = report.tasks_or_events_changed;
  out["conflictsRecorded"] = report.conflicts_recorded;
  return out;
}

Json to_json(const db::DocumentConflict& conflict) {
  Json out = Json::object();
  out["id"] = conflict.id;
  out["relativePath"] = conflict.relative_path;
  out["localContent"] = conflict.local_content;
  out["remoteContent"] = conflict.remote_content;
  out["baseContent"] = conflict.base_content;
  out["remoteDeviceId"] = conflict.remote_device_id;
  out["createdHlc"] = conflict.created_hlc;
  out["resolved"] = conflict.resolved;
  return out;
}

}  // namespace kestry::sync
