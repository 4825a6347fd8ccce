/*
 * Holds the table through which the record layer calls the engine. Until one is installed, a call
 * ends the program with a message naming the routine; installing copies the whole table.
 */
#include "records/engine_services.h"

#include "foundation/hooks.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no engine for %s", what); }

// Entries are matched by position, so they must keep the member order of engine_services.
constexpr engine_services none = {
    []() -> rec_level* { missing("first_level"); },
    []() -> rec_level* { missing("current_level"); },
    [](rec_level*) { missing("set_level"); },
    [](uint32_t) -> int { missing("run_ops"); },
    [](unsigned char*, uint32_t, uint32_t, const unsigned char*) -> unsigned char* { missing("field_addr"); },
    [](uint32_t, const unsigned char*) { missing("join_field"); },
    [](uint32_t) -> int { missing("on_error_match"); },
    []() -> int32_t { missing("curr_sub"); },
    [](int32_t) { missing("curr_sub"); },
    []() -> const char* { missing("stmt_name"); },
    []() -> int { missing("opt_no_index_check"); },
};

}  // namespace

engine_services engine_calls = none;

void engine_services_install(const engine_services& services) { engine_calls = services; }
