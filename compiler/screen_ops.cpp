// The statements that draw on or clear parts of the current window (BOX, BOX-CHAR and CLEAR)
// and REFRESH.
#include <cmath>
#include <cstring>

#include "compiler/display.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// Row and column of a screen position after its @: two numeric operands with literals up to 255.
int read_position(uint32_t record) {
    if (num_operand(op_addr(record) + POS_ROW, 255) != 0) return -1;
    if (!is_keyword(gettok(), KW_COMMA)) lex_flags |= LEX_PUSHBACK;
    return num_operand(op_addr(record) + POS_COL, 255);
}

// An unsigned whole row number from 1 to 255 after LINE or TO; -1 when the token is no number,
// -2 when it is out of range (reported).
int row_number() {
    int32_t t = gettok();
    if (t != TOK_NUMBER) {
        lex_flags |= LEX_PUSHBACK;
        return -1;
    }
    if (!lex_unsigned_whole() || lex_value < 1 || lex_value > 255) {
        syntax_error(10);
        return -2;
    }
    return static_cast<int>(std::lround(lex_value));
}

// A colour operand: a literal must be 0 or a colour constant.
int colour(unsigned char* operand) {
    bool literal = false;
    double value = 0;
    if (num_operand_val(operand, -1, &literal, &value) != 0) return -1;
    if (literal && value != 0 && !(static_cast<long>(value) & 0x8000)) return compile_error("Not a valid color", lex_text);
    return 0;
}

}  // namespace

int compile_box(int32_t keyword) {
    uint32_t box = op_offset(alloc_op(BOXR_SIZE));
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_BOX));
    put_be24(op_addr(op) + OPR_A, box);
    uint16_t flags = 0;
    bool position = false, title = false;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) break;
        int word = (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) ? -1 : keyword_token(t);
        if (word == KW_AT_SIGN) {
            if (position) {
                syntax_error(41);
                return skip_statement();
            }
            position = true;
            unsigned char* b = op_addr(box);
            if (read_row(b + BOXR_FROM_ROW, b + BOXR_FROM_COL, false) != 0) return skip_statement();
            if (!is_keyword(gettok(), KW_TO) || !is_keyword(gettok(), KW_AT_SIGN)) {
                syntax_error(0);
                return skip_statement();
            }
            if (read_row(b + BOXR_TO_ROW, b + BOXR_TO_COL, false) != 0) return skip_statement();
        } else if (word == KW_COLOR) {
            if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
            if (colour(op_addr(box) + BOXR_FG) != 0) return skip_statement();
            if (is_keyword(gettok(), KW_ON)) {
                if (colour(op_addr(box) + BOXR_BG) != 0) return skip_statement();
                flags |= BOXF_BACKGROUND;
            } else {
                lex_flags |= LEX_PUSHBACK;
            }
        } else if (word == KW_TITLE) {
            if (title) syntax_error(41);  // the second title is compiled and dropped
            bool again = title;
            if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
            uint32_t chain = 0;
            int text = text_expression(chain);
            if (text < 0) return skip_statement();
            if (!text || again) continue;
            title = true;
            unsigned char* first = op_addr(chain);
            if (first[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(first + OPR_NEXT)) make_text_op(first, 'D');
            put_be24(op_addr(box) + BOXR_TITLE, chain);
        } else if (word == KW_DOUBLE || word == KW_SUNKEN) {
            flags |= BOXF_DOUBLE;
        } else if (word == KW_NO_CROSS) {
            flags |= BOXF_NO_CROSS;
        } else if (word == KW_ABSOLUTE_COORDINATE) {
            flags |= BOXF_ABSOLUTE;
            max_opt_ver(7);
        } else {
            syntax_error(0);
            return skip_statement();
        }
    }
    // Without corners a box round the current screen's window.
    if (!position && cur_entry && get_be24(cur_entry + PROC_WIN_TOP)) {
        unsigned char* b = op_addr(box);
        std::memcpy(b + BOXR_FROM_ROW, cur_entry + PROC_WIN_TOP, 3);
        std::memcpy(b + BOXR_FROM_COL, cur_entry + PROC_WIN_LEFT, 3);
        std::memcpy(b + BOXR_TO_ROW, cur_entry + PROC_WIN_BOTTOM, 3);
        std::memcpy(b + BOXR_TO_COL, cur_entry + PROC_WIN_RIGHT, 3);
    }
    put_be16(op_addr(op) + OPR_W, flags);
    return 0;
}

int compile_box_char(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_BOX_CHAR));
    if (num_operand(op_addr(op) + OPR_C, 255) != 0) return skip_statement();
    if (!is_keyword(gettok(), KW_AT_SIGN)) {
        syntax_error(34);
        return skip_statement();
    }
    if (num_operand(op_addr(op) + OPR_A, 255) != 0) return skip_statement();
    if (!is_keyword(gettok(), KW_COMMA)) lex_flags |= LEX_PUSHBACK;
    if (num_operand(op_addr(op) + OPR_B, 255) != 0) return skip_statement();
    return 0;
}

int compile_clear(int32_t keyword) {
    put_debug_op(keyword);
    uint32_t op = op_offset(genop(OP_CLEAR));
    uint16_t flags = 0;
    int32_t t = gettok();
    if (is_keyword(t, KW_DATA)) {
        if (at_statement_end(gettok())) return 0;  // CLEAR DATA alone: every operand zero
        lex_flags |= LEX_PUSHBACK;
        flags |= CLRF_DATA;
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    uint32_t from = op_offset(alloc_op(POS_SIZE));
    uint32_t to = op_offset(alloc_op(POS_SIZE));
    put_be24(op_addr(op) + OPR_A, from);
    put_be24(op_addr(op) + OPR_B, to);
    bool position = false;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        int word = (t == TOK_NAME || t == TOK_ALPHA) ? -1 : t == TOK_NUMBER ? 0 : keyword_token(t);
        if (word == KW_ABSOLUTE_COORDINATE) {
            flags |= CLRF_ABSOLUTE;
            max_opt_ver(7);
        } else if (word == KW_AT_SIGN) {
            if (position) {
                syntax_error(41);
                return skip_statement();
            }
            position = true;
            if (read_position(from) != 0) return skip_statement();
            if (!is_keyword(gettok(), KW_TO) || !is_keyword(gettok(), KW_AT_SIGN)) {
                syntax_error(0);
                return skip_statement();
            }
            if (read_position(to) != 0) return skip_statement();
        } else if (word == KW_DATA || word == KW_PROMPT) {
            if (flags & (CLRF_DATA | CLRF_PROMPT)) {
                syntax_error(41);
                continue;
            }
            flags |= word == KW_DATA ? CLRF_DATA : CLRF_PROMPT;
        } else if (word == KW_LINE || word == 0) {
            if (word == 0) lex_flags |= LEX_PUSHBACK;
            if (position) {
                syntax_error(41);
                return skip_statement();
            }
            int first = row_number();
            if (first == -1) continue;  // LINE without a number is passed over
            if (first < 0) return skip_statement();
            int last = first;
            t = gettok();
            if (is_keyword(t, KW_TO)) {
                last = row_number();
                if (last == -1) syntax_error(10);
                if (last < 0) return skip_statement();
                if (last < first) {
                    syntax_error(10);
                    return skip_statement();
                }
            } else {
                lex_flags |= LEX_PUSHBACK;
            }
            position = true;
            put_be24(op_addr(from) + POS_ROW, static_cast<uint32_t>(first));
            put_be24(op_addr(to) + POS_ROW, static_cast<uint32_t>(last));
        } else {
            syntax_error(0);
            return skip_statement();
        }
    }
    put_be16(op_addr(op) + OPR_W, flags);
    return 0;
}

int compile_refresh(int32_t keyword) {
    int32_t t = gettok();
    int word = (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_EOF) ? -1 : keyword_token(t);
    uint16_t kind = REFRESH_ACCEPT;
    if (at_statement_end(t)) {
        kind = REFRESH_ACCEPT;
    } else if (word == KW_DATA) {
        kind = REFRESH_DATA;
    } else if (word == KW_PROMPT) {
        kind = REFRESH_PROMPT;
    } else if (word == KW_REVIEW) {
        kind = REFRESH_REVIEW;
        if (!cur_entry || !(get_be16(cur_entry + PROC_FLAGS_B) & PROCB_REVIEW))
            compile_warning("Not in a REVIEW screen", nullptr);
    } else if (t == TOK_NAME) {
        return compile_refresh_field(keyword);
    } else {
        syntax_error(0);
        return skip_statement();
    }
    put_debug_op(keyword);
    unsigned char* op = genop(OP_REFRESH);
    put_be16(op + OPR_W, kind);
    return 0;
}
