// The merge bases of pages for the sync subsystem.
//
// Every page is to have a `_note_shadows` row for its current content. Whatever can leave a page
// without one (a new row, a changed id or content, a shadow deleted or moved) is noted in
// `_unseeded_pages` by triggers, so the seeding of a later schema pass reads only those pages;
// a pass that finds the record incomplete (an older database, a rebuilt shadow table) reads
// every page once.
#pragma once

#include <string>

#include "db/connection.h"

namespace kestry::db {

// Creates the record of pages to seed and its triggers where missing. Answers whether the
// record was whole before, that is, whether it holds every page the seeding has to look at.
bool ensure_unseeded_page_record(const Connection& conn);

enum class ShadowSeeding { recorded_pages, every_page };

// Every page looked at gets a `_note_shadows` row for its current content under the content's
// hash, with the timestamp "000000000000-0000-init", which orders before every real one. A page
// that already has a shadow with that hash keeps it. The record is emptied in the same
// transaction. Failures are ignored (the record then stays for the next pass).
void seed_note_shadows(const Connection& conn, ShadowSeeding pages);

// Before a save replaces a page's stored content: that content becomes the page's merge base
// under `base_hash`, with the timestamp "000000000000-0000-prev", unless the page has a shadow
// with that hash. Failures are ignored.
void seed_note_shadow(const Connection& conn, const std::string& id, const std::string& base_hash,
                      const std::string& base_content);

}  // namespace kestry::db
