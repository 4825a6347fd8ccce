/*
 * Holds the table of look-ups in force, filled at first with entries that end the run through
 * fatal_msg, naming the look-up that was called; installing copies the caller's whole table over
 * it, so every entry must be set.
 */
#include "foundation/hooks.h"
#include "frontend/expr_hooks.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no compiler for %s", what); }

constexpr expr_lookups none = {
    [](const char*) -> int { missing("emit_field"); },
    [](const char*, uint32_t*) -> uint32_t { missing("field_of"); },
    [](const char*) -> int32_t { missing("mode_of"); },
    [](const char*) -> uint32_t { missing("object_of"); },
    [](const char*) -> uint32_t { missing("report_of"); },
    [](int32_t, bool, uint32_t) -> uint32_t { missing("new_aggregate"); },
    [](uint32_t, const char*) -> uint32_t { missing("query_field"); },
};

}  // namespace

expr_lookups expr_calls = none;

void expr_lookups_install(const expr_lookups& lookups) { expr_calls = lookups; }
