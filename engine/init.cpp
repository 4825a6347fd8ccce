/*
 * Fills the table of callbacks through which the record layer reaches the engine, and installs it
 * once records_init has run. The small lambdas read the engine's globals at each call, so a later
 * level switch is seen.
 */
#include "engine/init.h"

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "records/engine_services.h"
#include "records/init.h"

engine_services engine_record_services() {
    engine_services s;
    s.first_level = []() -> rec_level* { return first_level; };
    s.current_level = []() -> rec_level* { return current_level; };
    // The downcast requires that every level handed back here really is a prog_ctx.
    s.set_level = [](rec_level* level) { set_level(static_cast<prog_ctx*>(level)); };
    s.run_ops = run_ops;
    s.field_addr = field_addr;
    s.join_field = join_field;
    s.on_error_match = on_error_match;
    s.curr_sub = [] { return curr_sub; };
    s.set_curr_sub = [](int32_t element) { curr_sub = element; };
    s.stmt_name = [] { return stmt_name; };
    s.no_index_check = [] { return opt_no_index_check; };
    return s;
}

void engine_init() {
    records_init();
    engine_services_install(engine_record_services());
}
