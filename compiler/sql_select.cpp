#include "compiler/sql_select.h"

#include <cstdio>

#include "compiler/blocks.h"
#include "compiler/dict_read.h"
#include "compiler/db_words.h"
#include "compiler/init.h"
#include "compiler/objects.h"
#include "compiler/program.h"
#include "compiler/query.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"

namespace {

// The front end's state for a new statement read through the hooks.
void start_statement(const sql_select_hooks& hooks) {
    static bool installed = false;
    if (!installed) {
        compiler_init();  // the statement compilers' look-ups in the expression compiler
        installed = true;
    }
    reset_compile_state();
    diag_reset_file();
    lex_flags = 0;
    lex_token = 0;
    lex_text[0] = 0;
    lex_prev_text[0] = 0;
    lex_line = lex_prev_line = 0;
    lex_ended = false;
    lex_pos = "";
    lex_options.comma_token = true;  // SQL separates the items of its lists with commas
    lex_reader = hooks.reader;
    diag_out = hooks.diagnostic;
    query_sql_items = true;
    query_calc_name = hooks.calc_name;
}

}  // namespace

uint32_t compile_sql_select(const sql_select_hooks& hooks, bool* not_select) {
    *not_select = false;
    start_statement(hooks);
    // The statement's names find the dictionary's in its form for this statement only, also when
    // a diagnostic leaves it by an exception.
    struct name_forms {
        explicit name_forms(void (*form)(char*)) {
            dict_name_form = form;
            sql_objects = true;
        }
        ~name_forms() {
            dict_name_form = nullptr;
            sql_objects = false;
        }
    } forms(hooks.dict_name);
    int32_t t = gettok();
    bool paren = is_keyword(t, KW_LPAREN);
    if (!paren) lex_flags |= LEX_PUSHBACK;
    t = gettok();
    if (!is_keyword(t, KW_SELECT)) {
        *not_select = true;
        return 0;
    }
    consume_keyword();
    uint32_t q = compile_query(false, paren, 0, nullptr);
    if (!q || diag_errors) return 0;
    t = gettok();
    if (paren && is_keyword(t, KW_RPAREN)) t = gettok();
    if (t != TOK_EOF) {
        char msg[LEX_TEXT_SIZE + 32];
        std::snprintf(msg, sizeof msg, "Syntax error '%s'", lex_text);
        compile_error(msg, nullptr);
        return 0;
    }
    if (uint32_t u = first_undefined_object()) {
        compile_error("Table not defined", object_name(u));
        return 0;
    }
    // Completing the tables' fields may raise diagnostics too: they fail the statement.
    load_object_fields();
    assign_field_storage();
    return diag_errors ? 0 : q;
}
