// The JSON form of one `db::WorkspaceOp`, as it stands inside an op-log entry.
//
// Writing puts "type" first and the fields in their declared order, with a note's missing cover
// width as "restricted" (the width a page without its own setting has; receivers require the
// field). Reading takes the operation object with exactly one "type" at any position, or the
// array form [tag, fields...].
//
// A new kind is one reader declaration in workspace_op_codec.cpp beside the others; the tag and
// the writer come from the kind's declaration in db/workspace_op.h.
//
// Thread-safety: pure functions.
#pragma once

#include "common/json.h"
#include "common/result.h"
#include "db/workspace_op.h"

namespace kestry::sync {

Json workspace_op_to_json(const db::WorkspaceOp& op);

// `value` from strict parsing, so a repeated key is still visible.
Result<db::WorkspaceOp> workspace_op_from_json(const Json& value);

}  // namespace kestry::sync
