// Compiling one preprocessed source: the header and areas, the statements one by one, the close
// of the last definition, the end-of-compilation passes and the program-level checks.
#include "compiler/driver.h"
#include "compiler/blocks.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/writer.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lang_files.h"
#include "frontend/lexer.h"

program_state prog;

void reset_compile_state() {
    setbss(nullptr);
    dsetbss(nullptr);
    alloc_op(OPH_SIZE);
    alloc_data(2);
    prog = program_state{};
    reset_proc_list();
    emit_reset();
    // A file that ended inside an expression leaves nothing behind for the next one.
    expr_in_aggregate = 0;
    expr_aggregates_allowed = expr_entire_array_allowed = expr_entire_array_used = expr_query_context = false;
    cond_in_value = false;
    reset_statement_state();
}

void compile_program() {
    reset_compile_state();
    add_lang_program(copts.system_name.c_str(), cnames.source);
    add_builtin_modes();

    while (gettok() != TOK_EOF) compile_statement();

    if (prog.any_entry) {
        close_definition();
        resolve_refresh_refs();
        end_definition_chain();
    }
    if (diag_errors) return;

    check_library_routines();
    check_report_references();
    load_object_fields();
    assign_field_storage();
    add_default_modes();

    if (prog.report_used && !prog.report_defined)
        compile_error("Report statements used without REPORT definition", nullptr);
    if (!prog.any_entry) compile_error("No SCREEN, PROCEDURE or MENU defined", nullptr);
}
