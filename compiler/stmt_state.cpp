// The shared block and depth state, and the helpers that compile bodies and expressions.
#include "compiler/accept.h"
#include "compiler/stmt_state.h"
#include "compiler/db_stmts.h"

#include "compiler/display.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "compiler/fields.h"
#include "compiler/objects.h"
#include "frontend/lexer.h"

// Holds the state of the block being compiled and turns source into chains of operations. The
// expression helpers open a nesting level, parse into it and pop it even after a failure, so
// levels stay balanced. compile_body runs the dispatcher up to a stop token and leaves it pending
// for end_construct to check and consume. reset_statement_state clears this state together with
// that of scopes, fields, objects and validation.
unsigned char* cur_entry = nullptr;
int block_kind = 0;
int section_marker = 1;
bool in_block_detail = false;
uint16_t block_mode_flags = 0;
int menu_option_count = 0;
bool menu_has_bitmap = false;
uint32_t last_accept = 0;

void reset_stmt_state() {
    cur_entry = nullptr;
    block_kind = 0;
    section_marker = 1;
    in_block_detail = false;
    block_mode_flags = 0;
    menu_option_count = 0;
    menu_has_bitmap = false;
    last_accept = 0;
    choice_group_depth = 0;
}

bool token_in(int32_t code, const int* stops) {
    // Names and literals are excluded first, so that their codes cannot match a stop number.
    if (code == TOK_NAME || code == TOK_ALPHA || code == TOK_NUMBER) return false;
    for (const int* s = stops; *s; ++s)
        if (keyword_token(code) == *s) return true;
    return false;
}

int32_t compile_body(const int* stops) {
    for (;;) {
        int32_t t = gettok();
        if (t == TOK_EOF) return t;
        // A stop word ends the body only if its code also carries the statement flag; a stop
        // without that flag would go to compile_statement.
        if ((t & KWC_STATEMENT) && ((t & KWC_BLOCK) || keyword_token(t) == KW_END || token_in(t, stops))) {
            prog.no_path = false;  // the code after a block can be reached
            return t;
        }
        compile_statement();
    }
}

uint32_t value_chain(bool alpha_required) {
    push_level();
    if (parse_expr() != 0 || end_expr() != 0) {
        pop_level();
        return 0;
    }
    uint32_t chain = pop_level();
    // expr_type describes the expression just parsed, so it has to be read before another one is
    // compiled.
    if (alpha_required && !expr_type.alpha) {
        syntax_error(51);
        return 0;
    }
    return chain;
}

// Ends a construct at END or its own end word; else the error.
void end_construct(int end_word, const char* missing, const char* marker) {
    int32_t t = gettok();
    const int stops[] = {KW_END, end_word, 0};
    if (token_in(t, stops)) {
        consume_keyword();
    } else {
        // The unexpected token is kept for the next statement. The marker operation below is
        // generated in this case too.
        lex_flags |= LEX_PUSHBACK;
        compile_error(missing, nullptr);
    }
    put_debug_op(lex_keyword(marker));
    prog.no_path = false;
}

int text_expression(uint32_t& chain) {
    push_level();
    int failed = parse_expr() != 0 || end_expr() != 0;
    // The chain is handed over before the checks, so callers must go by the result and not by a
    // nonzero chain.
    chain = pop_level();
    if (failed) return -1;
    if (!expr_type.alpha) {
        syntax_error(8);
        return 0;
    }
    return 1;
}

uint32_t cond_chain() {
    push_level();
    if (parse_cond() != 0 || end_expr() != 0) {
        pop_level();
        return 0;
    }
    return pop_level();
}

void reset_statement_state() {
    reset_stmt_state();
    reset_scopes();
    reset_fields();
    reset_objects();
    free_refresh_refs();
    reset_validation_state();
}
