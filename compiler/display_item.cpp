// The items of DISPLAY and PRINT: the value's expression, size word and width, then the item's
// clauses (position, picture, appearance, colours, title, report and section).
#include "compiler/display_item.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "compiler/dict_read.h"
#include "compiler/display.h"
#include "compiler/fields.h"
#include "compiler/lookups.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

constexpr int DATA_GRID = 0x0080;  // PROC_FLAGS_B: a DATA-GRID screen
constexpr int DOC_TITLE = 4;       // documentation type of a field's column title

bool literal_operand(const unsigned char* operand) { return !(get_be24(operand) & NUM_CHAIN_BIT); }

// Size word of a computed numeric value: integer digits plus one, at most 18 with the decimals.
uint16_t computed_size(int digits, int decimals) {
    digits += 1;
    if (digits > 18 - decimals) digits = 18 - decimals;
    if (digits < 0) digits = 0;
    return static_cast<uint16_t>(0x4400 | (digits << 5) | decimals);
}

// The picture of BLANK-WHEN-ZERO (`blank_decimals` false) or BLANK-DECIMALS-WHEN-ZERO.
std::string blank_zero_picture(uint16_t size, bool blank_decimals) {
    bool sign = (size & 0x0400) != 0;
    int digits = (size >> 5) & 0x1F;
    int decimals = size & 0x1F;
    std::string p;
    if (sign) p += '-';
    if (digits > 0) {
        p.append(static_cast<size_t>(digits - 1), sign ? '-' : 'z');
        p += blank_decimals ? '9' : 'z';
    }
    if (decimals) {
        p += blank_decimals ? 't' : '.';
        p.append(static_cast<size_t>(decimals), blank_decimals ? '9' : 'z');
    }
    return p;
}

bool in_data_grid_section() {
    return cur_entry && block_kind == PROC_KIND_SCREEN && section_marker != 0 &&
           (get_be16(cur_entry + PROC_FLAGS_B) & DATA_GRID);
}

void set_attr(display_item& item, uint16_t bits) {
    put_be16(item.d + DPI_ATTR, static_cast<uint16_t>(get_be16(item.d + DPI_ATTR) | bits));
}
uint16_t attr(const display_item& item) { return static_cast<uint16_t>(get_be16(item.d + DPI_ATTR)); }
void set_justify(display_item& item, uint16_t bits) {
    put_be16(item.d + DPI_ATTR, static_cast<uint16_t>((attr(item) & ~DPA_JUSTIFY_MASK) | bits));
}

// The column title of a lone dictionary field inside a data grid's area, 0 when it has none.
uint32_t grid_title(uint32_t field, const display_item& item) {
    if (!field || !item.has_row || !literal_operand(item.d + DPI_ROW)) return 0;
    const unsigned char* f = op_addr(field);
    uint16_t dict = static_cast<uint16_t>(get_be16(f + FD_DOC_DICT));
    if (dict == DOC_DICT_NONE) return 0;
    long row = static_cast<long>(get_be24(item.d + DPI_ROW));
    long first = get_be16(cur_entry + PROC_REVIEW_ROW);
    long area = static_cast<long>(get_be16(cur_entry + PROC_REVIEW_LINES)) * get_be16(cur_entry + PROC_REVIEW_COUNT);
    if (row < first || row >= first + area) return 0;
    char text[81] = {};
    if (dict_doc_text(dict, DOC_TITLE, static_cast<uint16_t>(get_be16(f + FD_DICT_ID)), text) < 0 || !text[0]) return 0;
    push_level();
    size_t length = std::strlen(text);
    uint32_t value = op_offset(put_data(text, length));
    unsigned char* op = genop(OP_PUSH_LITERAL);
    put_be24(op + OPR_A, value);
    put_be16(op + OPR_W, static_cast<uint16_t>(length));
    make_text_op(op, 'D');
    return pop_level();
}

// The title text of TITLE or COLUMN-TITLE: kept unless `drop`.
void title_clause(display_item& item, bool column_title, bool no_title) {
    set_attr(item, DPA_EXTENDED);
    if (is_keyword(gettok(), KW_AT_SIGN)) {
        read_row(item.d + DPI_TITLE_ROW, item.d + DPI_TITLE_COL, true);
        return;
    }
    lex_flags |= LEX_PUSHBACK;
    skip_word(KW_ARE);
    bool drop = false;
    if (column_title && !in_data_grid_section()) {
        compile_warning("Clause ignored", lex_text);
        drop = true;
    } else if (no_title) {
        drop = true;
    } else if (get_be24(item.d + DPI_TITLE)) {
        syntax_error(41);
        drop = true;
    }
    uint32_t chain = value_chain(true);
    if (chain && !drop) {
        unsigned char* first = op_addr(chain);
        if (first[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(first + OPR_NEXT)) make_text_op(first, 'D');
        put_be24(item.d + DPI_TITLE, chain);
    }
    if (is_keyword(gettok(), KW_AT_SIGN)) read_row(item.d + DPI_TITLE_ROW, item.d + DPI_TITLE_COL, true);
    else lex_flags |= LEX_PUSHBACK;
}

// What an item has had so far: its value's kind and size, and the clauses already given.
struct item_state {
    bool print = false;
    bool alpha = false;
    uint16_t alpha_width = 0;
    int letter = 'N';
    uint16_t size = 0;
    uint32_t field = 0;  // the lone dictionary field shown, 0 for any other value
    bool position = false, picture = false, blank_zero = false, scale = false, font = false;
    bool background = false, foreground = false, no_title = false;
};

// The item's value: its expression, type letter and size word. False (statement skipped) on an error.
bool item_value(display_item& item, item_state& s) {
    push_level();
    int failed = parse_expr() != 0 || end_expr() != 0;
    uint32_t chain = pop_level();
    if (failed || !chain) {
        skip_statement();
        return false;
    }
    if (expr_type.alpha && (expr_type.digits || expr_type.decimals)) syntax_error(23);
    s.alpha = expr_type.alpha != 0;
    s.alpha_width = expr_type.alpha;
    s.letter = expr_type.letter ? expr_type.letter : 'N';
    int decimals = (s.letter == 'D' || s.letter == 'T') ? 0 : expr_type.decimals;
    unsigned char* first = op_addr(chain);
    bool lone = !get_be24(first + OPR_NEXT);
    if (lone && first[OPR_OPCODE] == OP_PUSH_FIELD) {
        s.field = get_be24(first + OPR_B);
        s.size = static_cast<uint16_t>(get_be16(op_addr(s.field) + FD_SIZEWORD) & ~FD_ROUNDED);
        if (s.print) load_drill_back(s.field);
    } else if (s.alpha) {
        if (lone && first[OPR_OPCODE] == OP_PUSH_LITERAL) make_text_op(first, s.print ? 'P' : 'D');
    } else {
        s.size = computed_size(expr_type.digits, decimals);
    }
    put_be24(item.d + DPI_VALUE, chain);
    item.d[DPI_TYPE] = static_cast<unsigned char>(s.letter);
    if (s.print) set_attr(item, DPA_EXTENDED);
    return true;
}

// The next clause's keyword, or -1 (token put back) where the item's clauses end.
int next_clause(bool print) {
    int32_t t = gettok();
    bool name_or_literal = t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER || t == TOK_DATE || t == TOK_TIME;
    int word = name_or_literal || t == TOK_EOF ? -1 : keyword_token(t);
    bool no_clause = print && (word == KW_NO || word == KW_NO_NEW_LINE);
    if (!no_clause && (name_or_literal || at_statement_end(t) || !(t & KWC_CLAUSE) || (t & KWC_VALUE))) {
        lex_flags |= LEX_PUSHBACK;
        return -1;
    }
    return word;
}

// True for a clause of the other statement only (DISPLAY's clause in PRINT, or PRINT's in DISPLAY).
bool other_statements_clause(int word, bool print) {
    switch (word) {
        case KW_BACKGROUND: case KW_FOREGROUND: case KW_RIGHT_COORD: case KW_CENTER_COORD: case KW_BLINK:
        case KW_DATA: case KW_PROMPT: case KW_SUNKEN: case KW_TITLE: case KW_COLUMN_TITLE: case KW_NO_TITLE:
            return print;
        case KW_IN: case KW_STATIC: case KW_SUB_SCRIPT: case KW_SUPER_SCRIPT: case KW_FONT: case KW_SECTION:
        case KW_ON: case KW_NO_NEW_LINE: case KW_NO: case KW_PITCH: case KW_POINT:
            return !print;
        default: return false;
    }
}

// A clause that may be given once: true when it was given before (reported, clause skipped).
bool given_twice(bool& given) {
    if (given) {
        syntax_error(41);
        skip_clause();
        return true;
    }
    given = true;
    return false;
}

// AT row, col: a screen position in DISPLAY, a line and column in PRINT.
void at_clause(display_item& item, item_state& s) {
    unsigned char spare[6] = {};
    bool again = s.position;
    if (again) syntax_error(41);
    unsigned char* row = again ? spare : item.d + DPI_ROW;
    unsigned char* col = again ? spare + 3 : item.d + DPI_COL;
    s.position = true;
    item.has_row = true;
    int failed = 0;
    if (s.print) {
        bool literal = false;
        double value = 0;
        failed = num_operand_val(row, 999, &literal, &value);
        if (!failed && literal && value == 0) failed = syntax_error(3);
        if (!failed) failed = print_column(col, column_mode::print_position);
    } else {
        failed = read_row(row, col, true);
        if (!failed) check_review_row(row, col, true);
        if (section_marker != 0) set_attr(item, DPA_IN_SECTION);
    }
    if (failed) {  // reported: the position counts for nothing more
        put_be24(row, 0);
        put_be24(col, 0);
    }
}

// COL n and IN COL n of PRINT (the COL keyword already read).
void column_clause(display_item& item, item_state& s) {
    if (given_twice(s.position)) return;
    print_column(item.d + DPI_COL, column_mode::print_column);
}

// PIC: a numeric picture gives the size word; a text picture must go with a text value.
void picture_clause(display_item& item, item_state& s) {
    if (s.picture || s.blank_zero) {
        syntax_error(41);
        skip_clause();
        return;
    }
    s.picture = true;
    unsigned char operand[3] = {};
    int kind = read_picture(operand);
    if (kind < 0) return;
    if (kind == 2) {
        std::memcpy(item.d + DPI_PICTURE, operand, 3);
        return;
    }
    bool numeric_picture = size_is_numeric(picture_sizeword);
    if (numeric_picture == s.alpha) {
        syntax_error(46);
        return;
    }
    s.size = picture_sizeword;
    if (numeric_picture) put_be24(item.d + DPI_PICTURE, op_offset(put_string(picture_text)));
}

// BLANK-WHEN-ZERO and BLANK-DECIMALS-WHEN-ZERO: a picture made from the size word.
void blank_zero_clause(display_item& item, item_state& s, int word) {
    if (s.alpha) {
        syntax_error(86);
        return;
    }
    if (s.picture || s.blank_zero) {
        syntax_error(41);
        return;
    }
    s.blank_zero = true;
    put_be24(item.d + DPI_PICTURE,
             op_offset(put_string(blank_zero_picture(s.size, word == KW_BLANK_DECIMALS_WHEN_ZERO).c_str())));
}

// TAG: a value chain in PRINT, a literal number 1 to 65535 in DISPLAY.
void tag_clause(display_item& item, const item_state& s) {
    skip_word(KW_ARE);
    if (s.print) {
        uint32_t tag = value_chain(true);
        if (tag) put_be24(item.d + DPI_PRINT_TAG, tag);
        return;
    }
    int32_t n = gettok();
    double v = n == TOK_NUMBER ? lex_value : 0;
    if (n != TOK_NUMBER) lex_flags |= LEX_PUSHBACK;
    if (n != TOK_NUMBER || v < 1 || v > 65535 || v != std::floor(v)) {
        syntax_error(10);
        return;
    }
    set_attr(item, DPA_EXTENDED);
    put_be16(item.d + DPI_TAG, static_cast<uint16_t>(v));
}

// FONT n: a literal 1 to 15.
void font_clause(display_item& item, item_state& s) {
    if (given_twice(s.font)) return;
    skip_word(KW_ARE);
    int32_t n = gettok();
    if (n != TOK_NUMBER) {
        syntax_error(9);
        lex_flags |= LEX_PUSHBACK;
        skip_clause();
        return;
    }
    if (lex_value < 1 || lex_value > 15 || lex_value != std::floor(lex_value)) {
        syntax_error(10);
        return;
    }
    item.d[DPI_FONT] = static_cast<unsigned char>(lex_value);
}

// The clauses of appearance that only set attribute bits or the justification. False for any other.
bool look_clause(display_item& item, item_state& s, int word) {
    static const struct {
        int word;
        uint16_t bits;
        bool justify;  // the bits replace the justification
    } plain[] = {
        {KW_INVERSE, DPA_INVERSE, false},         {KW_DIM, DPA_DIM, false},
        {KW_FIXED_WIDTH_FONT, DPA_FIXED_WIDTH, false}, {KW_BOLD, DPA_BOLD, false},
        {KW_ITALIC, DPA_ITALIC, false},           {KW_UNDERLINE, DPA_UNDERLINE, false},
        {KW_BELL, DPA_BELL, false},               {KW_BLINK, DPA_BLINK, false},
        {KW_STATIC, DPA_STATIC, false},           {KW_SUB_SCRIPT, DPA_SUB_SCRIPT, false},
        {KW_SUPER_SCRIPT, DPA_SUPER_SCRIPT, false}, {KW_LEFT, DPA_LEFT, true},
        {KW_RIGHT, DPA_RIGHT, true},              {KW_CENTER, DPA_CENTRE, true},
        {KW_RIGHT_COORD, DPA_RIGHT_COORD, true},  {KW_CENTER_COORD, DPA_CENTRE_COORD, true},
    };
    for (const auto& p : plain) {
        if (p.word != word) continue;
        if (p.justify) set_justify(item, p.bits);
        else set_attr(item, p.bits);
        return true;
    }
    switch (word) {
        case KW_BACKGROUND:
            s.background = true;
            set_attr(item, DPA_DIM);
            return true;
        case KW_FOREGROUND: s.foreground = true; return true;
        case KW_DATA:
        case KW_SUNKEN:
            if (attr(item) & DPA_PROMPT) syntax_error(41);
            else set_attr(item, word == KW_DATA ? DPA_DATA : DPA_SUNKEN);
            return true;
        case KW_PROMPT:
            if (attr(item) & DPA_DATA) syntax_error(41);
            else set_attr(item, DPA_PROMPT);
            return true;
        default: return false;
    }
}

// The clauses of PRINT that belong to the whole statement: SECTION, ON report, NO-NEW-LINE.
// -1 where the statement ends here (skipped), 1 when handled, 0 for any other clause.
int statement_clause(display_statement& st, int word) {
    switch (word) {
        case KW_SECTION: {
            skip_word(KW_ARE);
            bool again = st.section_given;
            if (again) syntax_error(41);
            uint32_t section = value_chain(true);
            st.section_given = true;
            if (!again && section) st.section = section;
            return 1;
        }
        case KW_ON:
            if (gettok() != TOK_NAME) {
                syntax_error(117);
                skip_statement();
                return -1;
            }
            if (st.report_given) {
                syntax_error(41);
                return 1;
            }
            st.report_given = true;
            st.report = find_report(lex_text);
            return 1;
        case KW_NO_NEW_LINE: st.no_new_line = true; return 1;
        case KW_NO:
            if (!is_keyword(gettok(), KW_NEW_LINE)) {
                syntax_error(0);
                skip_clause();
                return 1;
            }
            st.no_new_line = true;
            return 1;
        default: return 0;
    }
}

// One clause of the item. -1 where the statement ends here (reported and skipped).
int item_clause(display_statement& st, display_item& item, item_state& s, int word) {
    if (look_clause(item, s, word)) return 0;
    switch (word) {
        case KW_AT_SIGN: at_clause(item, s); return 0;
        case KW_COL:
            if (!s.print) {
                syntax_error(5);
                skip_clause();
                return 0;
            }
            column_clause(item, s);
            return 0;
        case KW_IN:
            if (!is_keyword(gettok(), KW_COL)) {
                syntax_error(0);
                skip_clause();
                return 0;
            }
            column_clause(item, s);
            return 0;
        case KW_PIC: picture_clause(item, s); return 0;
        case KW_BLANK_WHEN_ZERO:
        case KW_BLANK_DECIMALS_WHEN_ZERO: blank_zero_clause(item, s, word); return 0;
        case KW_COLOR:
            set_attr(item, DPA_EXTENDED);
            read_colours(item.d + DPI_FG, item.d + DPI_BG, false);
            return 0;
        case KW_SCALE:
            skip_word(KW_ARE);
            if (given_twice(s.scale)) return 0;
            set_attr(item, DPA_EXTENDED);
            num_operand(item.d + DPI_SCALE, -2);
            return 0;
        case KW_TAG: tag_clause(item, s); return 0;
        case KW_TITLE:
        case KW_COLUMN_TITLE: title_clause(item, word == KW_COLUMN_TITLE, s.no_title); return 0;
        case KW_NO_TITLE:
            s.no_title = true;
            item.no_title = true;
            return 0;
        case KW_FONT: font_clause(item, s); return 0;
        case KW_PITCH:
        case KW_POINT:
            compile_error("Clause not implemented", lex_text);
            skip_clause();
            return 0;
        default: break;
    }
    int done = statement_clause(st, word);
    if (done) return done < 0 ? -1 : 0;
    syntax_error(0);
    skip_statement();
    return -1;
}

// After the clauses: size word and width, a data grid's column title, DISPLAY's default dimness.
// Returns the width.
int finish_item(display_item& item, const item_state& s) {
    put_be16(item.d + DPI_SIZEWORD, s.size);
    int width = field_width(s.letter, s.size, 0);
    item.d[DPI_WIDTH] = static_cast<unsigned char>(width < 256 ? width : 0);
    if (s.print) return width;
    if (!get_be24(item.d + DPI_TITLE) && !s.no_title && in_data_grid_section()) {
        uint32_t title = grid_title(s.field, item);
        if (title) {
            put_be24(item.d + DPI_TITLE, title);
            set_attr(item, DPA_EXTENDED);
        }
    }
    if (s.background) set_attr(item, DPA_DIM);
    else if (!s.foreground && !in_block_detail && !(attr(item) & DPA_DATA)) set_attr(item, DPA_DIM);
    return width;
}

// How far the statement reaches: rows, and columns from the last literal column on.
void add_reach(display_statement& st, const display_item& item, const item_state& s, int width) {
    if (item.has_row) {
        st.any_row = true;
        long row = literal_operand(item.d + DPI_ROW) ? static_cast<long>(get_be24(item.d + DPI_ROW)) : 1;
        st.max_row = std::max(st.max_row, row);
    }
    if (get_be24(item.d + DPI_COL) && literal_operand(item.d + DPI_COL)) st.column = static_cast<long>(get_be24(item.d + DPI_COL));
    // An alpha value has no size word: its own width counts.
    st.column += (s.size == 0 && s.alpha) ? s.alpha_width : width;
    st.max_column = std::max(st.max_column, st.column);
}

}  // namespace

int compile_item(display_statement& st, display_item& item) {
    item_state s;
    s.print = st.print;
    if (!item_value(item, s)) return -1;
    for (int word; (word = next_clause(s.print)) >= 0;) {
        if (other_statements_clause(word, s.print)) {
            syntax_error(41);
            skip_clause();
            continue;
        }
        if (item_clause(st, item, s, word) < 0) return -1;
    }
    int width = finish_item(item, s);
    add_reach(st, item, s, width);
    return 0;
}

uint32_t store_item(const display_statement& st, const display_item& item) {
    size_t length = DPI_BASE_SIZE;
    if (get_be16(item.d + DPI_ATTR) & DPA_EXTENDED) length = st.print ? DPI_PRINT_SIZE : DPI_DISPLAY_SIZE;
    return op_offset(put_data(item.d, length));
}
