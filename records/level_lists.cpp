/*
 * Finds the record lists of a program level and empties them. The destructor and level_lists_end
 * share one routine, which leaves null heads, so a second run finds nothing to free.
 */
#include "records/level_lists.h"

#include "foundation/hooks.h"
#include "records/audit.h"
#include "records/engine_services.h"
#include "records/rec_level.h"
#include "records/scroll.h"

namespace {

void empty(level_lists& lists) {
    while (audit_rec* a = lists.audits) {
        // The head moves on first, because next cannot be read after the delete.
        lists.audits = a->next;
        delete a;
    }
    while (lists.scrolls) scroll_free(lists.scrolls);
    lists.saves.clear();
    lists.audit_file[0] = '\0';
}

}  // namespace

level_lists::~level_lists() { empty(*this); }

level_lists& lists_of_level(rec_level* level) {
    if (!level) level = engine_calls.current_level();
    if (!level) fatal_error("Internal error - no program level for its record lists");
    return level->lists;
}

void level_lists_end(rec_level* level) { empty(level->lists); }
