// least body until the real one lands: the program loop, the statement dispatcher for the
// statements compiled so far and the end-of-compilation passes they need.
#include <cstring>

#include "compiler/blocks.h"
#include "compiler/calls.h"
#include "compiler/control.h"
#include "compiler/dispatch.h"
#include "compiler/fields.h"
#include "compiler/format/op_codes.h"
#include "compiler/format/op_layout.h"
#include "compiler/modes.h"
#include "compiler/stmt_state.h"
#include "foundation/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

void compile_program() {
    // Must be the first allocation: the header is read back below from the start of the operation
    // area.
    alloc_op(OPH_SIZE);
    alloc_data(2);
    reset_stmt_state();
    reset_fields();
    emit_reset();
    add_builtin_modes();
    while (gettok() != TOK_EOF) {
        // compile_statement here reads its first token itself, so the one read for the end test is
        // put back.
        lex_flags |= LEX_PUSHBACK;
        compile_statement();
    }
    unsigned char* header = op_area();
    // After an error the default modes and the test for a missing definition are left out, so that
    // message is not added to earlier ones.
    if (diag_errors) return;
    add_default_modes();
    if (!get_be24(header + OPH_PROCS)) compile_error("No SCREEN, PROCEDURE or MENU defined", nullptr);
}

// A block_kind of 0 means that no block is open. The source is then skipped up to a word that
// opens one, and that word is put back for the next gettok.
int begin_statement(int flag) {
    if (block_kind == 0) {
        syntax_error(29);
        int32_t t;
        while ((t = gettok()) != TOK_EOF && !(t & KWC_BLOCK)) lex_flags = 0;
        lex_flags |= LEX_PUSHBACK;
        return -1;
    }
    if (flag == 0 && no_path) compile_warning("No path to statement", lex_text);
    // Cleared after the warning, so a run of unreachable statements is reported once.
    no_path = false;
    return 0;
}

int compile_statement() {
    int32_t t = gettok();
    if (t == TOK_EOF) return 0;
    // A name is turned away by value, whatever class bits its token carries.
    if (!(t & KWC_STATEMENT) || t == TOK_NAME) {
        syntax_error(1);
        return skip_statement();
    }
    lex_flags = 0;
    int token = keyword_token(t);
    switch (token) {
        // Definitions and declarations come before the common prologue, so they need no open
        // block.
        case KW_SCREEN: case KW_MENU: case KW_PROC: case KW_API: return compile_screen(t);
        case KW_DEFINE: return compile_field();
        case KW_MODE: return compile_mode();
        case KW_LINK: return compile_link();
        case KW_VERSION_NUMBER: return compile_version_number();
        // Flag 1: an OPTION that follows a BREAK is not reported as unreachable.
        case KW_OPTION: return begin_statement(1) ? -1 : compile_option();
        case KW_AFTER: case KW_BEFORE: case KW_DETAIL:
            // Outside a block, begin_statement has already reported 29 and skipped, so 62 is not
            // added.
            if (begin_statement(1)) return -1;
            syntax_error(62);
            return skip_statement();
        case KW_CASE:
            syntax_error(102);
            begin_statement(0);
            return skip_statement();
        case KW_UNTIL:
            syntax_error(112);
            begin_statement(0);
            return skip_statement();
        case KW_ELSE: case KW_ELSE_IF: case KW_END: case KW_END_API: case KW_END_CONFIRM:
        case KW_END_EXTRACT: case KW_END_FOR: case KW_END_IF: case KW_END_MENU: case KW_END_PROCEDURE:
        case KW_END_REPEAT: case KW_END_SCREEN: case KW_END_SWITCH: case KW_END_WHILE: case KW_END_OPTION:
            syntax_error(24);
            // Clears no_path, so the statement after a misplaced END word is not called
            // unreachable.
            begin_statement(1);
            return skip_statement();
    }
    // Every keyword not handled above passes here, even one the switch below does not know:
    // outside a block it gives error 29, inside one error 1.
    if (begin_statement(0) != 0) return -1;
    switch (token) {
        case KW_IF: return compile_if();
        case KW_WHILE: return compile_while();
        case KW_REPEAT: return compile_repeat();
        case KW_FOR: return compile_for();
        case KW_SWITCH: return compile_switch();
        case KW_SET: return compile_set(false);
        case KW_DO: return compile_do();
        case KW_EXIT: return compile_exit();
        case KW_BREAK:
        case KW_CONTINUE:
            if (loop_depth == 0) syntax_error(73);
            put_debug_op(t);
            genop(token == KW_BREAK ? OP_BREAK : OP_CONTINUE);
            // Set last, as the prologue above cleared it; the next begin_statement(0) gives the
            // warning.
            no_path = true;
            return 0;
        case KW_PAUSE:
            put_debug_op(t);
            genop(OP_PAUSE);
            return 0;
    }
    syntax_error(1);
    return skip_statement();
}
