/*
 * Compiles the text of one SELECT with the language's front end, whose state is global.
 * start_statement resets that state and hooks in the text, the diagnostics and the column names;
 * compile_sql_text then parses and lays out the fields. The result stays in the compiler's
 * operation and data areas, and only the query's offset is returned.
 */
#include "services/tvxdatasrv/sql_compile.h"

#include <cstdio>
#include <cstring>

#include "compiler/blocks.h"
#include "compiler/db_words.h"
#include "compiler/init.h"
#include "compiler/objects.h"
#include "compiler/program.h"
#include "compiler/query.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/server.h"

namespace {

// Not reset between statements, so names go on counting; after Calc65535 the 16 bits wrap to
// Calc0.
uint16_t calc_count = 0;

// The front end's state for a new statement, reading the statement's text as its one line.
void start_statement(const char* text, size_t length) {
    static bool installed = false;
    if (!installed) {
        compiler_init();  // the statement compilers' look-ups in the expression compiler
        installed = true;
    }
    setbss(nullptr);
    dsetbss(nullptr);
    // The header takes the start of the area, so no query record has offset 0 and 0 can mean
    // failure.
    alloc_op(OPH_SIZE);
    alloc_data(2);
    prog = program_state{};
    reset_proc_list();
    emit_reset();
    diag_reset_file();
    expr_in_aggregate = 0;
    expr_aggregates_allowed = expr_entire_array_allowed = expr_entire_array_used = expr_query_context = false;
    reset_statement_state();
    set_query_source(text, length);
    lex_flags = 0;
    lex_token = 0;
    lex_text[0] = 0;
    lex_prev_text[0] = 0;
    lex_line = lex_prev_line = 0;
    lex_ended = false;
    lex_pos = "";
    lex_options.comma_token = true;  // SQL separates the items of its lists with commas
    lex_reader = next_query_line;
    diag_out = collect_diagnostic_line;
    query_sql_items = true;
    query_calc_name = next_calc_name;
}

}  // namespace

std::string next_calc_name() {
    char name[16];
    std::snprintf(name, sizeof name, "Calc%d", ++calc_count);
    return name;
}

uint32_t compile_sql_text(const char* text, size_t length) {
    start_statement(text, length);
    // Left empty when the text is no SELECT, which lets the caller tell that case from a failed
    // compile.
    pending_error[0] = 0;
    int32_t t = gettok();
    bool paren = is_word(t, KW_LPAREN);
    // Without an opening parenthesis the token read belongs to the statement: for "select a from
    // t" the word select is pushed back and read again below.
    if (!paren) lex_flags |= LEX_PUSHBACK;
    t = gettok();
    if (!is_word(t, KW_SELECT)) return 0;
    consume_keyword();
    uint32_t q = compile_query(false, paren, 0, nullptr);
    if (!q || diag_errors) {
        // A text set by a diagnostic is kept; the general one only fills the gap.
        if (!pending_error[0]) set_pending_error("Internal error");
        return 0;
    }
    t = gettok();
    if (paren && is_word(t, KW_RPAREN)) t = gettok();
    if (t != TOK_EOF) {
        char msg[PENDING_ERROR_SIZE];
        std::snprintf(msg, sizeof msg, "Syntax error '%s'", lex_text);
        compile_error(msg, nullptr);
        // Reached only if compile_error returns instead of throwing to the recovery point.
        if (!pending_error[0]) set_pending_error(msg);
        return 0;
    }
    // Storage is assigned after the fields are loaded, and only once the whole text has been
    // accepted.
    load_object_fields();
    assign_field_storage();
    return q;
}
