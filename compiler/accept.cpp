// ACCEPT: the entry of one field on a screen. The operation points to a descriptor that holds the
// position, field, picture, appearance, texts, default, allowed values, blocks, look-up and
// time-out of the entry; it joins the screen's chain of ACCEPT-like operations.
#include "compiler/accept.h"

#include <cstring>

#include "compiler/accept_parts.h"
#include "compiler/db_stmts.h"
#include "compiler/display.h"
#include "compiler/display_item.h"
#include "compiler/query.h"
#include "compiler/fields.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/op_codes.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace entry_words {

int word_of(int32_t t) {
    return (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_EOF) ? -1 : keyword_token(t);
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

accept_state accept_now;
bool accept_arrow_block = false;
std::vector<pending_accept> pending_accepts;

namespace {

// The position clause: row and column operands at pos and pos + 3. 0, or -1 after an error.
int read_position(accept_desc& a, int pos) {
    a.used(pos, 6);
    return read_row(a.d + pos, a.d + pos + 3, true);
}

bool accept_is_alpha(const accept_desc& a) { return !size_is_numeric(a.size_word()); }

// A clause that dictionary validations may not hold: syntax error 101 and the rest is skipped.
bool refused_in_dictionary() {
    if (!in_dict_validations()) return false;
    syntax_error(101);
    skip_statement();
    return true;
}

// TITLE, PROMPT, COLUMN-TITLE: the text and its optional position.
void title_clause(accept_desc& a, int32_t keyword) {
    bool dict = in_dict_validations();
    if (!is_keyword(gettok(), KW_AT_SIGN)) {
        lex_flags |= LEX_PUSHBACK;
        skip_word(KW_ARE);
        bool drop = false;
        if (word_of(keyword) == KW_COLUMN_TITLE && !(in_data_grid() && section_marker != 0)) {
            if (!dict) compile_warning("Clause ignored", nullptr);
            drop = true;
        } else if (accept_now.no_title) {
            drop = true;
        } else if (a.get24(ACD_TITLE)) {
            if (!dict) syntax_error(41);
            drop = true;
        }
        unsigned char* mark = op_break();
        uint32_t chain = value_chain(true);
        if (drop || !chain) {
            setbss(mark);
        } else {
            unsigned char* op = op_addr(chain);
            if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, 'D');
            a.put24(ACD_TITLE, chain);
        }
        if (!is_keyword(gettok(), KW_AT_SIGN)) {
            lex_flags |= LEX_PUSHBACK;
            return;
        }
    }
    read_position(a, ACD_TITLE_ROW);
}

// PICTURE: the picture replaces the field's size word and width; a second one is dropped.
// false when the clause loop is to end.
bool picture_clause(accept_desc& a) {
    if (accept_now.picture_given) {
        unsigned char scratch[3] = {};
        return read_picture(scratch) >= 0;
    }
    int r = read_picture(a.d + ACD_PICTURE);
    if (r < 0) return false;
    if (r == 2) {
        a.used(ACD_PICTURE, 3);
        return true;
    }
    uint16_t size = static_cast<uint16_t>(picture_sizeword & ~FD_ROUNDED);
    if (size_is_numeric(size) != size_is_numeric(a.size_word())) {
        syntax_error(46);
        return true;
    }
    put_be16(a.d + ACD_SIZEWORD, size);
    put_be16(a.d + ACD_WIDTH, static_cast<uint16_t>(picture_width));
    if (size_is_numeric(size)) a.put24(ACD_PICTURE, op_offset(put_string(picture_code)));
    if (debit_picture) a.flag(ACD_FLAGS, ACCF_DR_SIGN);
    accept_now.picture_given = true;
    return true;
}

// COLOR fg [ON bg]. An ON that opens a function-key block is left to the caller: its word is
// returned (-1 when none).
int colour_clause(accept_desc& a) {
    bool background = false;
    int key = -1;
    if (read_colours(a.d + ACD_FG, a.d + ACD_BG, true, &background, &key) != 0) return -1;
    a.used(ACD_FG, 3);
    if (background) a.used(ACD_BG, 3);
    return key;
}

// BLANK-WHEN-ZERO and BLANK-DECIMALS-WHEN-ZERO.
void blank_zero_clause(accept_desc& a, bool decimals) {
    if (accept_now.picture_given) {
        syntax_error(41);
        return;
    }
    if (!size_is_numeric(a.size_word())) {
        syntax_error(86);
        return;
    }
    (decimals ? accept_now.blank_decimals : accept_now.blank_when_zero) = true;
}

// Whether FILL or JUSTIFY may set the fill character: once (a second one in the dictionary's
// validations is passed over), on an alpha field; `refused` is the error text otherwise.
bool fill_allowed(accept_desc& a, const char* refused) {
    if (a.d[ACD_FILL]) {
        if (!in_dict_validations()) syntax_error(41);
        return false;
    }
    if (!accept_is_alpha(a)) {
        compile_error(refused, nullptr);
        return false;
    }
    return true;
}

// FILL [WITH] [LEADING | TRAILING] character.
void fill_clause(accept_desc& a) {
    skip_word(KW_WITH);
    bool leading = false;
    int32_t t = gettok();
    if (is_keyword(t, KW_LEADING)) {
        leading = true;
        t = gettok();
    } else if (is_keyword(t, KW_TRAILING)) {
        t = gettok();
    }
    char fill = 0;
    if (is_keyword(t, KW_SPACE)) {
        fill = ' ';
    } else if (is_keyword(t, KW_ZERO)) {
        fill = '0';
    } else if (t == TOK_ALPHA) {
        fill = lex_text[0] ? lex_text[0] : ' ';
        if (std::strlen(lex_text) > 1) compile_warning("Can only fill with a single character", lex_text);
    } else {
        syntax_error(8);
        skip_clause();
        return;
    }
    if (!fill_allowed(a, "Can only fill an alpha field")) return;
    a.d[ACD_FILL] = static_cast<unsigned char>(fill);
    a.used(ACD_FILL, 1);
    if (leading) a.flag(ACD_FLAGS, ACCF_FILL_LEFT);
}

void justify_clause(accept_desc& a) {
    if (!fill_allowed(a, "Can only justify an alpha field")) return;
    a.d[ACD_FILL] = ' ';
    a.used(ACD_FILL, 1);
    a.flag(ACD_FLAGS, ACCF_FILL_LEFT);
}

// The dictionary's validations and the finishing pass, then the descriptor goes into the data
// area and the entry operation points at it; the entry is no longer pending.
void store_accept(accept_desc& a, uint32_t op_off) {
    compile_dict_validations(a, op_off);
    finish_accept(a, op_off);
    unsigned char* copy = put_data(a.d, static_cast<size_t>(a.length));
    put_be24(op_addr(op_off) + OPR_A, op_offset(copy));
    put_be16(op_addr(op_off) + OPR_W, static_cast<uint16_t>(a.length));
    pending_accepts.pop_back();
}

// The clauses that only set a flag or a look bit. False for any other word.
bool flag_clause(accept_desc& a, int word, bool dict) {
    switch (word) {
        case KW_OPTIONAL: a.flag(ACD_FLAGS, ACCF_OPTIONAL); return true;
        case KW_READ_ONLY: a.flag(ACD_FLAGS, ACCF_READ_ONLY); return true;
        case KW_SUPPRESS: a.flag(ACD_FLAGS, ACCF_SUPPRESS); return true;
        case KW_UPPER_CASE:
            if (!(dict && (a.flags() & ACCF_LOWER))) a.flag(ACD_FLAGS, ACCF_UPPER);
            return true;
        case KW_LOWER_CASE:
            if (!(dict && (a.flags() & ACCF_UPPER))) a.flag(ACD_FLAGS, ACCF_LOWER);
            return true;
        case KW_BLANK: a.flag(ACD_FLAGS, ACCF_BLANK); return true;
        case KW_SHOW_VALUE:
            if (a.flags() & ACCF_NO_CLEAR) syntax_error(41);
            a.flag(ACD_FLAGS, ACCF_SHOW_VALUE);
            return true;
        case KW_NO_CLEAR:
            if (a.flags() & ACCF_SHOW_VALUE) syntax_error(41);
            a.flag(ACD_FLAGS, ACCF_NO_CLEAR);
            return true;
        case KW_AUTO_RETURN:
            compile_warning("AUTO-RETURN not currently implemented", nullptr);
            a.flag(ACD_FLAGS, ACCF_AUTO_RETURN);
            return true;
        case KW_INVERSE: a.flag(ACD_LOOK, ACCL_INVERSE); return true;
        case KW_DIM:
        case KW_BACKGROUND: a.flag(ACD_LOOK, ACCL_DIM); return true;
        case KW_FOREGROUND:
            put_be16(a.d + ACD_LOOK, static_cast<uint16_t>(get_be16(a.d + ACD_LOOK) & ~ACCL_DIM));
            return true;
        case KW_SUNKEN: a.flag(ACD_LOOK, ACCL_SUNKEN); return true;
        case KW_FIXED_WIDTH_FONT: a.flag(ACD_LOOK, ACCL_FIXED_WIDTH); return true;
        case KW_ITALIC: a.flag(ACD_LOOK, ACCL_ITALIC); return true;
        case KW_BOLD: a.flag(ACD_LOOK, ACCL_BOLD); return true;
        case KW_BLINK: a.flag(ACD_LOOK, ACCL_BLINK); return true;
        case KW_UNDERLINE: a.flag(ACD_LOOK, ACCL_UNDERLINE); return true;
        case KW_RIGHT: a.flag(ACD_LOOK, ACCL_RIGHT); return true;
        case KW_RIGHT_COORD: a.flag(ACD_LOOK, ACCL_RIGHT_COORD); return true;
        case KW_CENTER: a.flag(ACD_LOOK, ACCL_CENTER); return true;
        case KW_CENTER_COORD: a.flag(ACD_LOOK, ACCL_CENTER_COORD); return true;
        case KW_LEFT: a.flag(ACD_LOOK, ACCL_LEFT); return true;
        default: return false;
    }
}

// HELP text: in the dictionary's validations a second one is read and dropped.
void help_clause(accept_desc& a, bool dict) {
    bool given = a.get24(ACD_HELP) != 0;
    if (given && !dict) {
        syntax_error(41);
        skip_clause();
        return;
    }
    unsigned char* mark = op_break();
    uint32_t chain = text_value('H');
    if (given) setbss(mark);
    else if (chain) a.put24(ACD_HELP, chain);
}

// HELP-CONTEXT file number.
void help_context_clause(accept_desc& a, bool dict) {
    bool drop = dict && a.get24(ACD_HELP_CONTEXT);
    skip_word(KW_ARE);
    unsigned char* mark = op_break();
    uint32_t chain = value_chain(true);
    if (!chain) {
        skip_clause();
        return;
    }
    unsigned char number[3] = {};
    if (num_operand(number, -1) != 0) return;
    if (drop) {
        setbss(mark);
        return;
    }
    a.put24(ACD_HELP_CONTEXT, chain);
    std::memcpy(a.d + ACD_HELP_NUMBER, number, 3);
    a.used(ACD_HELP_NUMBER, 3);
}

// DEFAULT value: of the field's kind; the field becomes optional.
void default_clause(accept_desc& a, bool dict, bool field_alpha) {
    bool given = a.get24(ACD_DEFAULT) != 0;
    if (given && !dict) {
        syntax_error(41);
        skip_clause();
        return;
    }
    skip_word(KW_ARE);
    unsigned char* mark = op_break();
    expr_type = {};
    uint32_t chain = value_chain(false);
    if (!chain) return;
    if ((expr_type.alpha != 0) != field_alpha) syntax_error(35);
    if (given) {
        setbss(mark);
        return;
    }
    a.put24(ACD_DEFAULT, chain);
    a.flag(ACD_FLAGS, ACCF_OPTIONAL);
}

// TIME-OUT seconds: a literal must be a whole number not below 0.
void time_out_clause(accept_desc& a) {
    skip_word(KW_ARE);
    bool literal = false;
    double value = 0;
    if (num_operand_val(a.d + ACD_TIME_OUT, -1, &literal, &value) != 0) return;
    if (literal && (value < 0 || value != static_cast<double>(static_cast<long>(value)))) syntax_error(10);
    a.used(ACD_TIME_OUT, 3);
    accept_now.time_out = true;
}

// TAG n: a literal 1 to 65535.
void tag_clause(accept_desc& a) {
    int32_t n = gettok();
    double value = n == TOK_NUMBER ? lex_value : 0;
    if (n != TOK_NUMBER || value < 1 || value > 65535 || value != static_cast<double>(static_cast<long>(value)))
        syntax_error(10);
    put_be16(a.d + ACD_TAG, static_cast<uint16_t>(static_cast<long>(value + 0.5)));
    a.used(ACD_TAG, 2);
}

// SCALE n, given once.
void scale_clause(accept_desc& a) {
    if (a.get24(ACD_SCALE)) {
        syntax_error(41);
        skip_clause();
        return;
    }
    skip_word(KW_ARE);
    if (num_operand(a.d + ACD_SCALE, -2) == 0) a.used(ACD_SCALE, 3);
    else put_be24(a.d + ACD_SCALE, 0);
}

// One clause of the entry. False where the statement's clauses end here.
bool accept_clause(accept_desc& a, uint32_t op_off, int32_t t, bool dict, bool field_alpha) {
    int word = word_of(t);
    if (flag_clause(a, word, dict)) return true;
    switch (word) {
        case KW_AT_SIGN:
            if (refused_in_dictionary()) return false;
            if (accept_now.at_given) syntax_error(41);
            accept_now.at_given = true;
            if (read_position(a, ACD_ROW) == 0) check_review_row(a.d + ACD_ROW, a.d + ACD_COL, true);
            return true;
        case KW_PIC: return picture_clause(a);
        case KW_TITLE:
        case KW_PROMPT:
        case KW_COLUMN_TITLE: title_clause(a, t); return true;
        case KW_HELP: help_clause(a, dict); return true;
        case KW_HELP_CONTEXT: help_context_clause(a, dict); return true;
        case KW_HELP_SCREEN: return compile_help_screen(a, op_off) == 0;
        case KW_DEFAULT: default_clause(a, dict, field_alpha); return true;
        case KW_ALLOW:
        case KW_DISALLOW: value_list_clause(a, word == KW_ALLOW ? ACD_ALLOW : ACD_DISALLOW); return true;
        case KW_WHEN: {
            if (refused_in_dictionary()) return false;
            bool given = a.get24(ACD_WHEN) != 0;
            uint32_t chain = cond_chain();
            if (given) syntax_error(41);
            else if (chain) a.put24(ACD_WHEN, chain);
            return true;
        }
        case KW_VALIDATION:
            if (refused_in_dictionary()) return false;
            accept_block(a, ACD_VALIDATIONS, t, KW_END_VALIDATION, "END-VALIDATIONS missing", false);
            return true;
        case KW_BEFORE_ACCEPT:
            accept_block(a, ACD_BEFORE, t, KW_END_BEFORE_ACCEPT, "END-BEFORE-ACCEPT missing", true);
            return true;
        case KW_ON:
            if (refused_in_dictionary()) return false;
            return on_clause(a, op_off, word_of(gettok())) == 0;
        case KW_LOOK_UP: return lookup_clause(a, op_off) == 0;
        case KW_FILL: fill_clause(a); return true;
        case KW_JUSTIFY: justify_clause(a); return true;
        case KW_TIME_OUT: time_out_clause(a); return true;
        case KW_TAG: tag_clause(a); return true;
        case KW_SCALE: scale_clause(a); return true;
        case KW_COLOR: {
            int key = colour_clause(a);
            return !(key >= 0 && on_clause(a, op_off, key) != 0);
        }
        case KW_EDIT:
            compile_error("EDIT clause no longer supported", nullptr);
            skip_clause();
            return true;
        case KW_BLANK_WHEN_ZERO: blank_zero_clause(a, false); return true;
        case KW_BLANK_DECIMALS_WHEN_ZERO: blank_zero_clause(a, true); return true;
        case KW_NO_TITLE: accept_now.no_title = true; return true;
        default:
            syntax_error(5);
            skip_statement();
            return false;
    }
}

}  // namespace

void accept_clauses(accept_desc& a, uint32_t op_off) {
    bool dict = in_dict_validations();
    uint32_t field = a.get24(ACD_FIELD);
    expr_type = {};
    merge_type(field);
    bool field_alpha = expr_type.alpha != 0;
    for (;;) {
        int32_t t = gettok();
        if (at_statement_end(t)) return;
        if (!accept_clause(a, op_off, t, dict, field_alpha)) return;
    }
}

int compile_accept(int32_t keyword) {
    accept_state saved_state = accept_now;
    bool saved_arrow = accept_arrow_block;
    accept_arrow_block = false;
    genop(OP_LABEL);
    put_debug_op(keyword);
    unsigned char* op = genop(OP_ACCEPT);
    uint32_t op_off = op_offset(op);
    accept_desc a;
    put_be24(a.d + ACD_PREV, last_accept);
    if (cur_entry && get_be24(cur_entry + PROC_CONFIRM)) syntax_error(36);
    else last_accept = op_off;

    // An ACCEPT given up before its field has no descriptor: it leaves the chain again.
    auto give_up = [&]() {
        if (last_accept == op_off) last_accept = a.get24(ACD_PREV);
        accept_arrow_block = saved_arrow;
        return skip_statement();
    };
    int32_t t = gettok();
    if (t != TOK_NAME) {
        syntax_error(13);
        return give_up();
    }
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return give_up();
    put_be24(a.d + ACD_FIELD, field);
    put_be24(a.d + ACD_SUBSCRIPT, field_subscript(get_be16(op_addr(field) + FD_OCCURS)));
    uint16_t size = static_cast<uint16_t>(get_be16(op_addr(field) + FD_SIZEWORD) & ~FD_ROUNDED);
    put_be16(a.d + ACD_SIZEWORD, size);
    picture_sizeword = size;
    put_be16(a.d + ACD_WIDTH, static_cast<uint16_t>(field_width(op_addr(field)[FD_TYPE], size, 0)));
    if (object) a.put24(ACD_OBJECT, object);
    if (choice_group_depth > 0) a.flag(ACD_FLAGS, ACCF_IN_GROUP);
    if (block_kind == PROC_KIND_SCREEN && section_marker != 1) a.flag(ACD_LOOK, ACCL_DIM);
    if (section_marker != 0) a.flag(ACD_FLAGS, ACCF_IN_SECTION);
    accept_now = accept_state{};

    pending_accepts.push_back({op_off, &a});
    accept_clauses(a, op_off);
    store_accept(a, op_off);
    accept_now = saved_state;
    accept_arrow_block = saved_arrow;
    return 0;
}

// A data grid's DISPLAY of a selected field becomes a read-only entry of the section, marked as
// made from a DISPLAY; of the item's appearance it keeps bold, blink, inverse, the fixed-width
// font and the justification bits of RIGHT, CENTRE and LEFT (not the coordinate bit).
constexpr uint16_t DISPLAY_ACCEPT_FLAGS =
    static_cast<uint16_t>((ACCF_READ_ONLY & ~ACCF_OPTIONAL) | ACCF_IN_SECTION | ACCF_FROM_DISPLAY);
constexpr uint16_t DISPLAY_ACCEPT_LOOK =
    DPA_FIXED_WIDTH | DPA_INVERSE | DPA_BLINK | DPA_BOLD | DPA_RIGHT | DPA_CENTRE;

int display_as_accept(const display_item& item, int32_t keyword) {
    if (!in_data_grid() || section_marker == 0 || choice_group_depth > 0) return -1;
    if (!get_be24(cur_entry + PROC_QUERY) || get_be24(cur_entry + PROC_CONFIRM)) return -1;
    uint16_t attr = static_cast<uint16_t>(get_be16(item.d + DPI_ATTR));
    if (!(attr & DPA_IN_SECTION) || (attr & (DPA_PROMPT | DPA_DIM)) || get_be24(item.d + DPI_SCALE)) return -1;
    const unsigned char* value = op_addr(get_be24(item.d + DPI_VALUE));
    if (value[OPR_OPCODE] != OP_PUSH_FIELD || get_be24(value + OPR_NEXT) || get_be24(value + OPR_A)) return -1;
    uint32_t field = get_be24(value + OPR_B);
    if (!screen_query_selects(field, 0)) return -1;

    // The column of the grid is entered as a read-only field.
    accept_state saved_state = accept_now;
    genop(OP_LABEL);
    put_debug_op(keyword);
    uint32_t op_off = op_offset(genop(OP_ACCEPT));
    accept_desc a;
    put_be24(a.d + ACD_PREV, last_accept);
    last_accept = op_off;
    std::memcpy(a.d + ACD_ROW, item.d + DPI_ROW, 3);
    std::memcpy(a.d + ACD_COL, item.d + DPI_COL, 3);
    put_be24(a.d + ACD_FIELD, field);
    put_be24(a.d + ACD_SUBSCRIPT, get_be24(value + OPR_C));
    if (uint32_t picture = get_be24(item.d + DPI_PICTURE)) put_be24(a.d + ACD_PICTURE, picture);
    put_be16(a.d + ACD_FLAGS, DISPLAY_ACCEPT_FLAGS);
    put_be16(a.d + ACD_LOOK, static_cast<uint16_t>(attr & DISPLAY_ACCEPT_LOOK));
    uint16_t size = static_cast<uint16_t>(get_be16(item.d + DPI_SIZEWORD));
    put_be16(a.d + ACD_SIZEWORD, size);
    int width = item.d[DPI_WIDTH] ? item.d[DPI_WIDTH] : field_width(op_addr(field)[FD_TYPE], size, 0);
    put_be16(a.d + ACD_WIDTH, static_cast<uint16_t>(width));
    if (uint32_t title = get_be24(item.d + DPI_TITLE)) a.put24(ACD_TITLE, title);
    if (get_be24(item.d + DPI_TITLE_ROW) || get_be24(item.d + DPI_TITLE_COL)) {
        std::memcpy(a.d + ACD_TITLE_ROW, item.d + DPI_TITLE_ROW, 6);
        a.used(ACD_TITLE_ROW, 6);
    }
    if (get_be24(item.d + DPI_FG) || get_be24(item.d + DPI_BG)) {
        std::memcpy(a.d + ACD_FG, item.d + DPI_FG, 6);
        a.used(ACD_FG, 6);
    }
    accept_now = accept_state{};
    accept_now.at_given = true;
    accept_now.picture_given = get_be24(item.d + DPI_PICTURE) != 0;
    accept_now.no_title = item.no_title;

    pending_accepts.push_back({op_off, &a});
    store_accept(a, op_off);
    accept_now = saved_state;
    return 0;
}
