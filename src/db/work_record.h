// A record of the rows a first-open pass must look at again: a table that triggers fill with
// every change since the pass last ran, so that a pass with nothing to do reads no table whole.
//
// Thread-safety: run on the caller's connection.
#pragma once

#include <span>

#include "db/connection.h"

namespace kestry::db {

struct WorkRecord {
  const char* create_table;               // CREATE TABLE IF NOT EXISTS ...
  std::span<const char* const> triggers;  // CREATE TRIGGER IF NOT EXISTS ..., each
  const char* count_objects;              // counts the table and the triggers in sqlite_master
};

// Creates what is missing of the record. True when all of it was in place already, so that it
// holds every change since the last pass; false when the pass must take every row this once.
bool ensure_work_record(const Connection& conn, const WorkRecord& record);

}  // namespace kestry::db
