// OPTION: one choice of a MENU, or a button of a FORM-ENTRY screen with its own DETAIL block; one
// 67-byte option record holds the text, the position and the look of the choice.
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/display.h"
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
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// A value whose lone literal becomes a translatable text item of the kind.
uint32_t text_value(char kind) {
    uint32_t chain = value_chain(true);
    if (chain) {
        unsigned char* op = op_addr(chain);
        if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, kind);
    }
    return chain;
}

// Where the option stands: a FORM-ENTRY screen's button (true) or a MENU's choice (false).
bool option_place() {
    bool screen = block_kind == PROC_KIND_SCREEN && section_marker == 1;
    bool menu = block_kind == PROC_KIND_MENU && section_marker == 1;
    if (screen) {
        if (get_be16(cur_entry + PROC_FLAGS_B) & PROCB_REVIEW) syntax_error(142);
        else if (!(get_be16(cur_entry + PROC_FLAGS_C) & PROCC_FORM_ENTRY)) syntax_warning(143);
        put_be16(cur_entry + PROC_FLAGS_C, static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_C) | PROCC_HAS_OPTIONS));
        max_opt_ver(5);
    } else if (menu) {
        ++menu_option_count;
    } else {
        syntax_error(53);
    }
    return screen;
}

// The option record being filled, and which of its clauses were given.
struct option_state {
    uint32_t r = 0;  // the record (the table may move: reached through rec())
    bool at_given = false, colour_given = false, default_button = false, hidden = false, hot_key = false;
    bool absolute = false, icon = false, no_aspect = false, bold = false, italic = false, underline = false;
    bool when_given = false;
    unsigned char colours[6] = {0, 0, 0, 0, 0, 0};
    uint16_t style = 0;
    int flags = 0;
    unsigned char* rec() const { return op_addr(r); }
};

// Marks a clause given; true when it was given before.
bool again(bool& given) {
    bool repeated = given;
    given = true;
    return repeated;
}

// DEFAULT-BUTTON or ICON [ARE] n: a numeric operand (limit as num_operand) into the record at
// offset, which sets flag; true when given before (then no operand is read).
bool number_clause(option_state& s, bool& given, int offset, int limit, int flag) {
    bool repeated = again(given);
    skip_word(KW_ARE);
    if (!repeated && num_operand(s.rec() + offset, limit) == 0) s.flags |= flag;
    return repeated;
}

// AT or TO: a position read into the record, or read and dropped when given before.
void read_position(unsigned char* row, unsigned char* col, bool repeated) {
    unsigned char dropped[6] = {};
    if (repeated) read_row(dropped, dropped + 3, false);
    else read_row(row, col, false);
}

// BITMAP and its pushed, focus, grayed and hover forms. True when given before.
bool bitmap_clause(option_state& s, int word) {
    int pos = word == KW_BITMAP ? OPT_BITMAP : word == KW_BITMAP_PUSHED ? OPT_BITMAP_PUSHED
            : word == KW_BITMAP_FOCUS ? OPT_BITMAP_FOCUS : word == KW_BITMAP_GRAYED ? OPT_BITMAP_GRAYED
            : OPT_BITMAP_HOVER;
    bool repeated = get_be24(s.rec() + pos) != 0;
    skip_word(KW_ARE);
    uint32_t chain = value_chain(true);
    if (repeated) return true;
    put_be24(s.rec() + pos, chain);
    if (word == KW_BITMAP) s.flags |= OPTF_BITMAP;
    if (word == KW_BITMAP_HOVER) s.style |= OPTS_HOVER;
    menu_has_bitmap = true;
    return false;
}

// COLOR fg [ON bg], kept until the end: the bitmap's colour or the text's.
void colour_clause(option_state& s) {
    skip_word(KW_ARE);
    if (num_operand(s.colours, -1) != 0) return;
    if (is_keyword(gettok(), KW_ON)) num_operand(s.colours + 3, -1);
    else lex_flags |= LEX_PUSHBACK;
}

// HOT-KEY n: 1 to 24 when literal (a warning otherwise).
void hot_key_clause(option_state& s) {
    max_opt_ver(7);
    skip_word(KW_ARE);
    bool literal = false;
    double value = 0;
    if (num_operand_val(s.rec() + OPT_HOT_KEY, -1, &literal, &value) != 0) return;
    if (literal && (value < 1 || value > 24)) compile_warning("Unsupported hot key value", nullptr);
    s.style |= OPTS_HOT_KEY;
}

// LOG [text]: the text logged, the option's own text when none is given.
void log_clause(option_state& s) {
    int32_t next = gettok();
    if (next == TOK_ALPHA) {
        put_be24(s.rec() + OPT_LOG, op_offset(put_string(lex_text)));
    } else {
        lex_flags |= LEX_PUSHBACK;
        std::memcpy(s.rec() + OPT_LOG, s.rec() + OPT_TEXT, 3);
    }
}

// SCALE n: a literal scale is also kept as a number.
void scale_clause(option_state& s) {
    skip_word(KW_ARE);
    bool literal = false;
    double value = 0;
    if (num_operand_val(s.rec() + OPT_SCALE, -1, &literal, &value) != 0) return;
    s.flags |= OPTF_SCALE;
    if (literal) {
        s.flags |= OPTF_SCALE_LITERAL;
        put_be16(s.rec() + OPT_SCALE_VALUE, static_cast<uint16_t>(value));
    }
}

// SECURITY [LEVEL] n: a whole number.
void security_clause(option_state& s) {
    skip_word(KW_LEVEL);
    skip_word(KW_ARE);
    if (gettok() != TOK_NUMBER || !lex_unsigned_whole()) {
        syntax_error(10);
        skip_clause();
        return;
    }
    put_be16(s.rec() + OPT_SECURITY, static_cast<uint16_t>(lex_value));
}

// A style word (HIDDEN, ABSOLUTE-COORDINATE, NO-ASPECT-RATIO, BOLD, ITALIC, UNDERLINE): its bit.
// -1 for any other word, else 1 when given before, 0 the first time.
int style_clause(option_state& s, int word) {
    switch (word) {
        case KW_HIDDEN: s.style |= OPTS_HIDDEN; max_opt_ver(7); return again(s.hidden);
        case KW_ABSOLUTE_COORDINATE: s.style |= OPTS_ABSOLUTE; max_opt_ver(7); return again(s.absolute);
        case KW_NO_ASPECT_RATIO: s.style |= OPTS_NO_ASPECT; return again(s.no_aspect);
        case KW_BOLD: s.style |= OPTS_BOLD; return again(s.bold);
        case KW_ITALIC: s.style |= OPTS_ITALIC; return again(s.italic);
        case KW_UNDERLINE: s.style |= OPTS_UNDERLINE; return again(s.underline);
        default: return -1;
    }
}

// One clause of the option. 1 when given before, 0 when taken, -1 for a word that is no clause
// (reported, statement skipped).
int option_clause(option_state& s, int word) {
    if (int style = style_clause(s, word); style >= 0) return style;
    bool repeated = false;
    switch (word) {
        case KW_AT_SIGN:
            repeated = again(s.at_given);
            read_position(s.rec() + OPT_ROW, s.rec() + OPT_COL, repeated);
            break;
        case KW_TO: {
            skip_word(KW_AT_SIGN);
            repeated = s.flags & OPTF_TO;
            s.flags |= OPTF_TO;
            read_position(s.rec() + OPT_TO_ROW, s.rec() + OPT_TO_COL, repeated);
            break;
        }
        case KW_BITMAP:
        case KW_BITMAP_PUSHED:
        case KW_BITMAP_FOCUS:
        case KW_BITMAP_GRAYED:
        case KW_BITMAP_HOVER: repeated = bitmap_clause(s, word); break;
        case KW_COLOR:
            repeated = again(s.colour_given);
            colour_clause(s);
            break;
        case KW_DEFAULT_BUTTON:
            repeated = number_clause(s, s.default_button, OPT_DEFAULT_BUTTON, -1, OPTF_DEFAULT_BUTTON);
            break;
        case KW_HELP:
            repeated = get_be24(s.rec() + OPT_HELP) != 0;
            skip_word(KW_ARE);
            if (uint32_t chain = text_value('H'); !repeated) put_be24(s.rec() + OPT_HELP, chain);
            break;
        case KW_HOT_KEY:
            repeated = again(s.hot_key);
            hot_key_clause(s);
            break;
        case KW_ICON: repeated = number_clause(s, s.icon, OPT_ICON, 99, OPTF_ICON); break;
        case KW_LOG: log_clause(s); break;
        case KW_SCALE: scale_clause(s); break;
        case KW_SECURITY:
        case KW_SECURITY_LEVEL: security_clause(s); break;
        case KW_TEXT_POSITION: {
            int32_t next = gettok();
            if (!is_keyword(next, KW_AT) && !is_keyword(next, KW_ARE)) lex_flags |= LEX_PUSHBACK;
            if (num_operand(s.rec() + OPT_TEXT_POSITION, 19) == 0) s.flags |= OPTF_SCALE;
            break;
        }
        case KW_WHEN: {
            repeated = again(s.when_given);
            uint32_t chain = cond_chain();
            if (!repeated) put_be24(s.rec() + OPT_WHEN, chain);
            break;
        }
        default:
            syntax_error(5);
            skip_statement();
            return -1;
    }
    return repeated ? 1 : 0;
}

// After the clauses: colours, flags and style into the record; a hidden option without AT
// stands at 1,1.
void finish_option(option_state& s) {
    if (s.colour_given) {
        if (s.flags & OPTF_BITMAP) {
            std::memcpy(s.rec() + OPT_BITMAP_COLOUR, s.colours, 3);
        } else {
            std::memcpy(s.rec() + OPT_BITMAP, s.colours, 6);
            s.flags |= OPTF_TEXT_COLOUR;
        }
    }
    if (s.style) s.flags |= OPTF_STYLE;
    s.rec()[OPT_FLAGS] = static_cast<unsigned char>(s.flags);
    put_be16(s.rec() + OPT_STYLE, s.style);
    if (s.at_given) return;
    if (s.hidden) {
        put_be24(s.rec() + OPT_ROW, 1);
        put_be24(s.rec() + OPT_COL, 1);
    } else {
        syntax_error(65);
    }
}

// A screen button's [DETAIL] block up to END-OPTION.
void option_detail(const option_state& s) {
    ++prog.cond_depth;
    if (is_keyword(gettok(), KW_DETAIL)) consume_keyword();
    else lex_flags |= LEX_PUSHBACK;
    push_level();
    static const int stops[] = {KW_END_OPTION, 0};
    int32_t t = compile_body(stops);
    put_be24(s.rec() + OPT_DETAIL, pop_level());
    if (is_keyword(t, KW_END_OPTION) || is_keyword(t, KW_END)) consume_keyword();
    else compile_error("END-OPTION missing", nullptr);
    put_debug_op(lex_keyword("end-option"));
    prog.no_path = false;
    --prog.cond_depth;
}

}  // namespace

int compile_option(int32_t keyword) {
    if (prog.cond_depth > 0) syntax_error(20);
    bool screen = option_place();
    if (cur_entry && get_be24(cur_entry + PROC_CONFIRM)) syntax_error(36);
    uint32_t saved_accept = last_accept;
    option_state s;
    s.r = op_offset(alloc_op(OPTION_RECORD_SIZE));
    put_debug_op(keyword);
    unsigned char* op = genop(OP_OPTION);
    put_be24(op + OPR_A, s.r);
    put_be16(op + OPR_W, OPTION_RECORD_SIZE);
    put_be24(s.rec() + OPT_TEXT, text_value('O'));
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        int word = (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) ? -1 : keyword_token(t);
        if (option_clause(s, word) > 0) syntax_error(41);
    }
    finish_option(s);
    if (screen) option_detail(s);
    last_accept = saved_accept;
    return 0;
}
