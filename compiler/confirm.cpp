// CONFIRM: the screen's question before its changes are kept, with the blocks that run before,
// after and on either answer.
#include <cstring>

#include "compiler/db_stmts.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

// Compiles one CONFIRM statement into a fixed record plus an OP_CONFIRM operation that points to
// it, and ties the operation to the current entry. Clauses are read first, up to a statement
// keyword; the blocks follow, and each one's statement chain goes into its own place in the
// record. The list below holds the words that stop a block's body, so one block ends where the
// next begins.
const int block_words[] = {KW_BEFORE, KW_CONFIRM, KW_NOT_CONFIRMED, KW_AFTER, KW_END_CONFIRM, 0};

// One block: its statements in a level of their own, from the marker of its word.
uint32_t compile_block(int32_t word) {
    // The level is pushed before the marker so that the marker belongs to the block's own chain.
    // Word 0, for statements without a block word, gets no marker.
    push_level();
    if (word) put_debug_op(word);
    reset_scopes();
    compile_body(block_words);
    return pop_level();
}

}  // namespace

int compile_confirm(int32_t keyword) {
    unsigned char* record = alloc_op(CONF_SIZE);
    uint32_t rec_off = op_offset(record);
    put_debug_op(keyword);
    unsigned char* op = genop(OP_CONFIRM);
    put_be24(op + OPR_A, rec_off);
    // IF, the loops and SWITCH raise cond_depth around their bodies, so a CONFIRM inside one is
    // reported here; compilation still goes on.
    if (prog.cond_depth > 0) syntax_error(20);
    // An entry holds one CONFIRM. The place filled next is also what CHECK-BOX and RADIO-BUTTON
    // test to refuse a field that comes after it.
    if (get_be24(cur_entry + PROC_CONFIRM)) syntax_error(37);
    put_be24(cur_entry + PROC_CONFIRM, op_offset(op));
    put_be24(record + CONF_ACCEPT, last_accept);

    uint16_t flags = 0;
    bool at_given = false, prompt_given = false, default_given = false, when_given = false;
    for (;;) {
        int32_t t = gettok();
        // The ending keyword is not consumed, because the block loop below reads it again.
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        unsigned char* r = op_addr(rec_off);
        // Names and literals become -1 and so reach the default case as syntax error 5.
        int word = (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) ? -1 : keyword_token(t);
        bool refused = false;
        switch (word) {
            case KW_AUTO:
                // AUTO excludes AT, PROMPT and NO-PROMPT in either order: each of those cases
                // tests CONFF_AUTO in turn.
                refused = at_given || prompt_given || (flags & (CONFF_NO_PROMPT | CONFF_AUTO));
                if (!refused) flags |= CONFF_AUTO;
                break;
            case KW_AT_SIGN:
                refused = at_given || (flags & CONFF_AUTO);
                at_given = true;
                // The column is read only when the row was read without error.
                if (!refused && num_operand(r + CONF_ROW, -1) == 0) num_operand(op_addr(rec_off) + CONF_COL, -1);
                break;
            case KW_NO_WINDOW: flags |= CONFF_NO_WINDOW; break;
            case KW_WINDOW: flags |= CONFF_WINDOW; break;
            case KW_NO_PROMPT:
                refused = prompt_given || (flags & (CONFF_AUTO | CONFF_NO_PROMPT));
                if (!refused) flags |= CONFF_NO_PROMPT;
                break;
            case KW_PROMPT: {
                refused = prompt_given || (flags & (CONFF_AUTO | CONFF_NO_PROMPT));
                prompt_given = true;
                if (refused) break;
                // KW_ARE is optional; another token is pushed back and read again as the prompt.
                if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
                if (gettok() != TOK_ALPHA) {
                    syntax_error(8);
                    return skip_statement();
                }
                put_be16(op_addr(rec_off) + CONF_PROMPT, static_cast<uint16_t>(put_text_item(lex_text, 'D')));
                break;
            }
            case KW_DEFAULT: {
                refused = default_given || (flags & CONFF_AUTO);
                default_given = true;
                if (refused) break;
                if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
                int32_t answer = gettok();
                if (is_keyword(answer, KW_YES) || is_keyword(answer, KW_LOCAL_YES)) {
                    // The answer fills a 16-bit big-endian place: 'Y' is stored as the bytes 00
                    // 59.
                    put_be16(op_addr(rec_off) + CONF_DEFAULT, 'Y');
                } else if (is_keyword(answer, KW_NO) || is_keyword(answer, KW_LOCAL_NO)) {
                    put_be16(op_addr(rec_off) + CONF_DEFAULT, 'N');
                } else {
                    syntax_error(0);
                    skip_clause();
                }
                break;
            }
            case KW_WHEN:
                refused = when_given;
                when_given = true;
                if (!refused) put_be24(op_addr(rec_off) + CONF_WHEN, cond_chain());
                break;
            default:
                syntax_error(5);
                skip_statement();
                continue;  // the clause loop ends at the statement keyword
        }
        // A repeated or conflicting clause costs only itself: its operands are skipped and the
        // next clause is read.
        if (refused) {
            syntax_error(41);
            skip_clause();
        }
    }
    put_be16(op_addr(rec_off) + CONF_FLAGS, flags);

    bool any_block = false;
    bool seen[4] = {false, false, false, false};
    for (bool first = true;; first = false) {
        int32_t t = gettok();
        int pos = -1, index = 0;
        int32_t word = 0;
        if (is_keyword(t, KW_BEFORE)) pos = CONF_BEFORE, index = 0;
        else if (is_keyword(t, KW_CONFIRM)) pos = CONF_CONFIRMED, index = 1;
        else if (is_keyword(t, KW_NOT_CONFIRMED)) pos = CONF_NOT_CONFIRMED, index = 2;
        else if (is_keyword(t, KW_AFTER)) pos = CONF_AFTER, index = 3;
        if (pos >= 0) {
            consume_keyword();
            word = t;
            any_block = true;
        } else if (first && t != TOK_EOF && !(t & KWC_BLOCK) && !is_keyword(t, KW_END) && !is_keyword(t, KW_END_CONFIRM)) {
            pos = CONF_CONFIRMED, index = 1;  // statements without a block word
        } else {
            break;
        }
        // A duplicate is still compiled, which moves the parse past its statements.
        if (seen[index]) syntax_error(41);
        seen[index] = true;
        put_be24(op_addr(rec_off) + pos, compile_block(word));
    }
    int32_t t = gettok();
    if (is_keyword(t, KW_END) || is_keyword(t, KW_END_CONFIRM)) {
        consume_keyword();
    } else {
        lex_flags |= LEX_PUSHBACK;
        // Once a block word was used, a missing end is an error; with plain statements or no block
        // it is only a warning.
        if (any_block) syntax_error(25);
        else compile_warning("END-CONFIRM missing from CONFIRM", nullptr);
    }
    // As at the end of IF and SWITCH, what a block left in this flag must not carry over to the
    // statements that follow.
    prog.no_path = false;
    return 0;
}
