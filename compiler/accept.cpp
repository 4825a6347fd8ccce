// ACCEPT: the entry of one field on a screen. The operation points to a descriptor that holds the
// position, field, appearance, texts, default and time-out of the entry; it joins the screen's
// chain of ACCEPT-like operations.
#include "compiler/accept.h"

#include <algorithm>
#include <cstring>

#include "compiler/db_stmts.h"
#include "compiler/fields.h"
#include "compiler/help_screen.h"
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

namespace entry_words {

bool is_keyword(int32_t t, int token) {
    return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_EOF && keyword_token(t) == token;
}
int word_of(int32_t t) {
    return (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_EOF) ? -1 : keyword_token(t);
}
void skip_word(int token) {
    if (!is_keyword(gettok(), token)) lex_flags |= LEX_PUSHBACK;
}

// An alpha text whose lone literal becomes a translatable text item of the kind; 0 after an error.
uint32_t text_value(char kind) {
    skip_word(KW_ARE);
    uint32_t chain = value_chain(true);
    if (chain) {
        unsigned char* op = op_addr(chain);
        if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, kind);
    }
    return chain;
}

}  // namespace entry_words

using namespace entry_words;

namespace {

// The descriptor being built and the length its clauses reached.
struct accept_build {
    unsigned char d[ACD_MAX_SIZE] = {};
    int length = ACD_MIN_SIZE;
    void used(int pos, int n) { length = std::max(length, pos + n); }
    void put24(int pos, uint32_t v) { put_be24(d + pos, v); used(pos, 3); }
    void flag(int pos, uint16_t f) { put_be16(d + pos, static_cast<uint16_t>(get_be16(d + pos) | f)); }
    uint16_t flags() const { return static_cast<uint16_t>(get_be16(d + ACD_FLAGS)); }
};

// The position clause: row and column operands at pos and pos + 3. 0, or -1 after an error.
int read_position(accept_build& a, int pos) {
    if (num_operand(a.d + pos, -1) != 0) return -1;
    skip_word(KW_COMMA);
    if (num_operand(a.d + pos + 3, -1) != 0) return -1;
    a.used(pos, 6);
    return 0;
}

}  // namespace

int compile_accept(int32_t keyword) {
    genop(OP_LABEL);
    put_debug_op(keyword);
    unsigned char* op = genop(OP_ACCEPT);
    uint32_t op_off = op_offset(op);
    accept_build a;
    put_be24(a.d + ACD_PREV, last_accept);
    if (cur_entry && get_be24(cur_entry + PROC_CONFIRM)) syntax_error(36);
    else last_accept = op_off;

    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(13);
        return skip_statement();
    }
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return skip_statement();
    put_be24(a.d + ACD_FIELD, field);
    put_be24(a.d + ACD_SUBSCRIPT, field_subscript(get_be16(op_addr(field) + FD_OCCURS)));
    uint16_t size = static_cast<uint16_t>(get_be16(op_addr(field) + FD_SIZEWORD) & ~FD_ROUNDED);
    put_be16(a.d + ACD_SIZEWORD, size);
    put_be16(a.d + ACD_WIDTH, static_cast<uint16_t>(field_width(op_addr(field)[FD_TYPE], size, 0)));
    if (object) a.put24(ACD_OBJECT, object);
    if (choice_group_depth > 0) a.flag(ACD_FLAGS, ACCF_IN_GROUP);
    if (block_kind == PROC_KIND_SCREEN && section_marker != 1) a.flag(ACD_LOOK, ACCL_DIM);
    if (section_marker != 0) a.flag(ACD_FLAGS, ACCF_IN_SECTION);
    expr_type = {};
    merge_type(field);
    bool field_alpha = expr_type.alpha != 0;

    bool at_given = false, on_error = false, time_out = false, help_given = false;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) break;
        int word = word_of(t);
        switch (word) {
            case KW_AT_SIGN:
                if (at_given) syntax_error(41);
                at_given = true;
                read_position(a, ACD_ROW);
                break;
            case KW_TITLE:
            case KW_PROMPT:
            case KW_COLUMN_TITLE: {
                if (is_keyword(gettok(), KW_AT_SIGN)) {
                    read_position(a, ACD_TITLE_ROW);
                    break;
                }
                lex_flags |= LEX_PUSHBACK;
                bool given = get_be24(a.d + ACD_TITLE) != 0;
                if (given) syntax_error(41);
                uint32_t chain = text_value('D');
                if (!given && chain) a.put24(ACD_TITLE, chain);
                if (is_keyword(gettok(), KW_AT_SIGN)) read_position(a, ACD_TITLE_ROW);
                else lex_flags |= LEX_PUSHBACK;
                break;
            }
            case KW_HELP: {
                bool given = get_be24(a.d + ACD_HELP) != 0;
                if (given) syntax_error(41);
                uint32_t chain = text_value('H');
                if (!given && chain) a.put24(ACD_HELP, chain);
                break;
            }
            case KW_DEFAULT: {
                bool given = get_be24(a.d + ACD_DEFAULT) != 0;
                if (given) syntax_error(41);
                skip_word(KW_ARE);
                uint32_t chain = value_chain(false);
                if (!chain) break;
                if ((expr_type.alpha != 0) != field_alpha) syntax_error(35);
                if (given) break;
                a.put24(ACD_DEFAULT, chain);
                a.flag(ACD_FLAGS, ACCF_OPTIONAL);
                break;
            }
            case KW_WHEN: {
                bool given = get_be24(a.d + ACD_WHEN) != 0;
                uint32_t chain = cond_chain();
                if (given) syntax_error(41);
                else if (chain) a.put24(ACD_WHEN, chain);
                break;
            }
            case KW_TIME_OUT: {
                skip_word(KW_ARE);
                bool literal = false;
                double value = 0;
                if (num_operand_val(a.d + ACD_TIME_OUT, -1, &literal, &value) != 0) break;
                if (literal && (value < 0 || value != static_cast<double>(static_cast<long>(value)))) syntax_error(10);
                a.used(ACD_TIME_OUT, 3);
                time_out = true;
                break;
            }
            case KW_TAG: {
                int32_t n = gettok();
                double value = n == TOK_NUMBER ? lex_value : 0;
                if (n != TOK_NUMBER || value < 1 || value > 65535 || value != static_cast<double>(static_cast<long>(value)))
                    syntax_error(10);
                put_be16(a.d + ACD_TAG, static_cast<uint16_t>(static_cast<long>(value + 0.5)));
                a.used(ACD_TAG, 2);
                break;
            }
            case KW_ON:
                if (!is_keyword(gettok(), KW_ERROR)) {
                    syntax_error(5);
                    return skip_statement();
                }
                lex_flags |= LEX_PUSHBACK;
                if (compile_on_error(op_off, false, ERRLIST_NONE) != 0) return 0;
                on_error = true;
                break;
            case KW_HELP_SCREEN:
                if (compile_help_screen(a.d, a.length, help_given) != 0) return 0;
                break;
            case KW_OPTIONAL: a.flag(ACD_FLAGS, ACCF_OPTIONAL); break;
            case KW_READ_ONLY: a.flag(ACD_FLAGS, ACCF_READ_ONLY); break;
            case KW_SUPPRESS: a.flag(ACD_FLAGS, ACCF_SUPPRESS); break;
            case KW_UPPER_CASE: a.flag(ACD_FLAGS, ACCF_UPPER); break;
            case KW_LOWER_CASE: a.flag(ACD_FLAGS, ACCF_LOWER); break;
            case KW_BLANK: a.flag(ACD_FLAGS, ACCF_BLANK); break;
            case KW_SHOW_VALUE:
                if (a.flags() & ACCF_NO_CLEAR) syntax_error(41);
                a.flag(ACD_FLAGS, ACCF_SHOW_VALUE);
                break;
            case KW_NO_CLEAR:
                if (a.flags() & ACCF_SHOW_VALUE) syntax_error(41);
                a.flag(ACD_FLAGS, ACCF_NO_CLEAR);
                break;
            case KW_AUTO_RETURN:
                compile_warning("AUTO-RETURN not currently implemented", nullptr);
                a.flag(ACD_FLAGS, ACCF_AUTO_RETURN);
                break;
            case KW_INVERSE: a.flag(ACD_LOOK, ACCL_INVERSE); break;
            case KW_DIM:
            case KW_BACKGROUND: a.flag(ACD_LOOK, ACCL_DIM); break;
            case KW_FOREGROUND:
                put_be16(a.d + ACD_LOOK, static_cast<uint16_t>(get_be16(a.d + ACD_LOOK) & ~ACCL_DIM));
                break;
            case KW_SUNKEN: a.flag(ACD_LOOK, ACCL_SUNKEN); break;
            case KW_FIXED_WIDTH_FONT: a.flag(ACD_LOOK, ACCL_FIXED_WIDTH); break;
            case KW_ITALIC: a.flag(ACD_LOOK, ACCL_ITALIC); break;
            case KW_BOLD: a.flag(ACD_LOOK, ACCL_BOLD); break;
            case KW_BLINK: a.flag(ACD_LOOK, ACCL_BLINK); break;
            case KW_UNDERLINE: a.flag(ACD_LOOK, ACCL_UNDERLINE); break;
            case KW_RIGHT: a.flag(ACD_LOOK, ACCL_RIGHT); break;
            case KW_RIGHT_COORD: a.flag(ACD_LOOK, ACCL_RIGHT_COORD); break;
            case KW_CENTER: a.flag(ACD_LOOK, ACCL_CENTER); break;
            case KW_CENTER_COORD: a.flag(ACD_LOOK, ACCL_CENTER_COORD); break;
            case KW_LEFT: a.flag(ACD_LOOK, ACCL_LEFT); break;
            default:
                // Every other clause, including those this compiler does not read yet, is refused.
                syntax_error(5);
                return skip_statement();
        }
    }
    if (!at_given) {
        if ((a.flags() & ACCF_SUPPRESS) == ACCF_SUPPRESS) {
            put_be24(a.d + ACD_ROW, 1);
            put_be24(a.d + ACD_COL, 1);
        } else {
            syntax_error(65);
        }
    }
    if (time_out && !on_error) compile_error("TIMEOUT requires ON ERROR", nullptr);
    unsigned char* copy = put_data(a.d, static_cast<size_t>(a.length));
    put_be24(op_addr(op_off) + OPR_A, op_offset(copy));
    put_be16(op_addr(op_off) + OPR_W, static_cast<uint16_t>(a.length));
    return 0;
}
