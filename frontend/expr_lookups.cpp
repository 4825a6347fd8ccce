#include "foundation/hooks.h"
#include "frontend/expr_hooks.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no compiler for %s", what); }

constexpr expr_lookups none = {
    [](const char*) -> int { missing("put_field_ref"); },
    [](const char*, uint32_t*) -> uint32_t { missing("find_field"); },
    [](const char*) -> int32_t { missing("find_mode"); },
    [](const char*) -> uint32_t { missing("find_object"); },
    [](const char*) -> uint32_t { missing("find_report"); },
    [](int32_t, bool, uint32_t) -> uint32_t { missing("put_aggr"); },
    [](uint32_t, const char*) -> uint32_t { missing("add_field"); },
};

}  // namespace

expr_lookups expr_calls = none;

void expr_lookups_install(const expr_lookups& lookups) { expr_calls = lookups; }
