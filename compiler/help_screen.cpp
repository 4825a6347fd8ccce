// HELP-SCREEN: a screen entry of its own for every clause, a REVIEW data grid over the PRIMARY
// object in a box, with generated sections: BEFORE draws the box and saves the object's record,
// DETAIL copies the chosen record's field into the accepted field in select mode and shows one
// column per SHOWING field, AFTER restores the record.
#include "compiler/accept.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/accept_parts.h"
#include "compiler/blocks.h"
#include "compiler/display.h"
#include "compiler/fields.h"
#include "compiler/modes.h"
#include "compiler/objects.h"
#include "compiler/query.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/builtin_codes.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"
#include "screen/screen.h"

using namespace entry_words;

namespace {

constexpr int SHOWING_MAX = 20;   // fields of one help screen
constexpr int OCCURS_MAX = 24;    // entries of its list
constexpr int DEFAULT_TOP = 10;   // window corner without @
constexpr int DEFAULT_LEFT = 1;
constexpr int OCCURS_BASE = 20;   // OCCURS defaults to this minus the top row
constexpr int FRAME_ROWS = 3;     // rows of the window besides the list: titles and box lines
constexpr int MIN_WIDTH = 12;     // the window is at least this much wider than its left column
constexpr int NAME_CHARS = 30;    // a field's name as a column title

// The name the entry list is searched for: no block of a source can be called so, so every
// clause gets a new entry.
const char* const HELP_ENTRY_SEARCH = "~-hs";

struct shown_field {
    uint32_t field = 0;
    uint32_t subscript = 0;
    std::string title;  // empty: the field's name
};

struct help_clause {
    unsigned char corner[6] = {};  // top row and left column operands
    bool corner_given = false;
    std::vector<shown_field> showing;
    bool showing_given = false;
    uint32_t showing_object = 0;  // the object prefix the SHOWING fields share
    uint32_t using_field = 0, using_object = 0, using_subscript = 0;
    long occurs = 0;              // 0: not given
};

// The ACCEPT the clause belongs to.
struct accepted {
    uint32_t field = 0;
    uint32_t object = 0;
    uint32_t subscript = 0;
};

const char* field_name(uint32_t field) { return reinterpret_cast<const char*>(op_addr(get_be24(op_addr(field) + FD_NAME))); }
uint16_t field_size(uint32_t field) { return static_cast<uint16_t>(get_be16(op_addr(field) + FD_SIZEWORD) & ~FD_ROUNDED); }
bool field_alpha(uint32_t field) { return !size_is_numeric(field_size(field)); }
bool is_literal(const unsigned char* operand) { return !(get_be24(operand) & NUM_CHAIN_BIT); }

// SHOWING field ["title"] ...: 0, or -1 when the statement was skipped.
int read_showing_list(help_clause& h, bool keep) {
    std::vector<shown_field> list;
    uint32_t list_object = 0;
    for (;;) {
        int32_t t = gettok();
        if (t != TOK_NAME) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        uint32_t object = 0;
        uint32_t field = find_field(lex_text, &object);
        if (!field) return skip_statement();
        if (list.empty()) list_object = object;
        else if (object != list_object) syntax_error(132);
        shown_field s;
        s.field = field;
        s.subscript = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
        if (gettok() == TOK_ALPHA) s.title = lex_text;
        else lex_flags |= LEX_PUSHBACK;
        if (list.size() == SHOWING_MAX) {
            compile_error("Too many fields in HELP-SCREEN", nullptr);
            if (keep) {
                h.showing = list;
                h.showing_object = list_object;
            }
            return skip_statement();
        }
        list.push_back(s);
    }
    if (keep) {
        h.showing = list;
        h.showing_object = list_object;
    }
    return 0;
}

// USING field: 0, or -1 when the statement was skipped.
int read_using(help_clause& h, const accepted& acc) {
    if (gettok() != TOK_NAME) {
        syntax_error(13);
        return skip_statement();
    }
    uint32_t object = 0;
    uint32_t field = find_field(lex_text, &object);
    if (!field) return skip_statement();
    if (field_alpha(field) != field_alpha(acc.field)) syntax_error(104);
    h.using_subscript = field_subscript(get_be16(op_addr(field) + FD_OCCURS));
    h.using_field = field;
    h.using_object = object;
    if (acc.subscript) compile_error("USING cannot be used if ACCEPTed field is subscripted", nullptr);
    return 0;
}

// OCCURS n: a whole number from 1 to OCCURS_MAX.
void read_occurs(help_clause& h) {
    if (gettok() != TOK_NUMBER) {
        syntax_error(9);
        skip_clause();
        return;
    }
    if (!lex_unsigned_whole() || lex_value < 1 || lex_value > OCCURS_MAX) {
        syntax_error(10);
        return;
    }
    h.occurs = round_long(lex_value);
}

// A chain whose one operation is the numeric literal 0, as an EXIT operand.
uint32_t exit_zero_operand() {
    push_level();
    unsigned char* zero = genop(OP_PUSH_LITERAL);
    const uint16_t size = 0x2020;
    double value = 0;
    unsigned char* v = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
    num_pack(&value, size, v);
    put_be24(zero + OPR_A, op_offset(v));
    put_be16(zero + OPR_W, size);
    return pop_level() | NUM_CHAIN_BIT;
}

// IF SCREEN-MODE = "~-select": the chosen record's field into the accepted field, then EXIT.
void build_help_select(const help_clause& h, const accepted& acc) {
    push_level();
    unsigned char* mode_fn = genop(OP_BUILTIN);
    put_be16(mode_fn + OPR_A_WORD, BI_SCREEN_MODE);
    mode_fn[OPR_A_BYTE] = 0;
    if (debug_compile) {
        unsigned char token[4];
        put_be32(token, static_cast<uint32_t>(lex_keyword("screen_mode")));
        put_be24(mode_fn + OPR_B, op_offset(put_data(token, 4)));
    }
    unsigned char word[4];
    put_be32(word, static_cast<uint32_t>(find_mode("~-select")));
    uint32_t mode_value = op_offset(put_data(word, 4));
    unsigned char* mode = genop(OP_PUSH_MODE);
    put_be24(mode + OPR_A, mode_value);
    put_be16(mode + OPR_W, 0x2100);
    unsigned char* cmp = genop(OP_COMPARE);
    put_be16(cmp + OPR_W, REL_EQUAL);
    uint32_t condition = pop_level();

    uint32_t branch = op_offset(genop(OP_IF));
    put_be24(op_addr(branch) + OPR_A, condition);
    uint32_t source = h.using_field ? h.using_field : acc.field;
    uint32_t source_object = h.using_field ? h.using_object : acc.object;
    if (source != acc.field || source_object != acc.object) {
        push_level();
        unsigned char* push = genop(OP_PUSH_FIELD);
        put_be24(push + OPR_A, source_object);
        put_be16(push + OPR_W, static_cast<uint16_t>(get_be16(op_addr(source) + FD_SIZEWORD)));
        put_be24(push + OPR_B, source);
        put_be24(push + OPR_C, h.using_subscript);
        uint32_t value = pop_level();
        unsigned char* assign = genop(OP_ASSIGN);
        put_be24(assign + OPR_A, value);
        put_be24(assign + OPR_B, acc.field);
        put_be24(assign + OPR_C, acc.subscript);
        put_be24(assign + OPR_D, acc.object);
    }
    unsigned char* leave = genop(OP_EXIT);
    uint32_t leave_off = op_offset(leave);
    uint32_t operand = exit_zero_operand();
    put_be24(op_addr(leave_off) + OPR_A, operand);
    put_be24(op_addr(branch) + OPR_B, leave_off);
}

// One generated ACCEPT of a SHOWING field at the running column, with the dictionary's
// validations of the field and finished as any ACCEPT; returns the operation.
uint32_t build_help_accept(const shown_field& s, uint32_t prev, uint32_t object, int row, int column,
                           const std::string& title) {
    accept_desc g;
    put_be24(g.d + ACD_ROW, static_cast<uint32_t>(row));
    put_be24(g.d + ACD_COL, static_cast<uint32_t>(column));
    put_be24(g.d + ACD_PREV, prev);
    put_be24(g.d + ACD_FIELD, s.field);
    put_be24(g.d + ACD_SUBSCRIPT, s.subscript);
    put_be16(g.d + ACD_FLAGS, ACCF_IN_SECTION);
    uint16_t size = field_size(s.field);
    put_be16(g.d + ACD_SIZEWORD, size);
    picture_sizeword = size;
    put_be16(g.d + ACD_WIDTH, static_cast<uint16_t>(field_width(op_addr(s.field)[FD_TYPE], size, 0)));
    g.put24(ACD_TITLE, text_item_chain(title.c_str(), 'D'));
    g.put24(ACD_TITLE_ROW, static_cast<uint32_t>(row - 1));
    g.put24(ACD_TITLE_COL, static_cast<uint32_t>(column));
    if (object) g.put24(ACD_OBJECT, object);

    uint32_t op = op_offset(genop(OP_ACCEPT));
    last_accept = op;
    accept_now = accept_state{};
    accept_now.at_given = true;
    pending_accepts.push_back({op, &g});
    if (!in_dict_validations()) compile_dict_validations(g, op);
    finish_accept(g, op);
    unsigned char* copy = put_data(g.d, static_cast<size_t>(g.length));
    put_be24(op_addr(op) + OPR_A, op_offset(copy));
    put_be16(op_addr(op) + OPR_W, static_cast<uint16_t>(g.length));
    pending_accepts.pop_back();
    return op;
}

// The sections of the help entry (current), whose window corner and list are set.
void build_help_screen(const help_clause& h, const accepted& acc, int top, int left, int bottom) {
    uint32_t primary = get_be24(cur_entry + PROC_PRIMARY);
    uint32_t object = object_no_joins(primary) ? primary : 0;

    push_level();
    build_help_select(h, acc);
    uint32_t prev = 0;
    int column = left + 2;
    for (const shown_field& s : h.showing) {
        std::string title = s.title;
        if (title.empty()) title = std::string(field_name(s.field)).substr(0, NAME_CHARS);
        prev = build_help_accept(s, prev, object, top + 1, column, title);
        int width = get_be16(op_addr(get_be24(op_addr(prev) + OPR_A)) + ACD_WIDTH);
        column += std::max(static_cast<int>(title.size()), width) + 1;
    }
    put_be24(cur_entry + PROC_DETAIL, pop_level());

    int right = std::max(column + 1, left + MIN_WIDTH);
    put_be24(cur_entry + PROC_WIN_RIGHT, static_cast<uint32_t>(right));
    if (right > std::max(SCR_NOMINAL_COLS, 80)) compile_error("HELP-SCREEN is too wide", nullptr);

    push_level();
    unsigned char* box = alloc_op(BOXR_SIZE);
    put_be24(box + BOXR_FROM_ROW, static_cast<uint32_t>(top));
    put_be24(box + BOXR_FROM_COL, static_cast<uint32_t>(left));
    put_be24(box + BOXR_TO_ROW, static_cast<uint32_t>(bottom));
    put_be24(box + BOXR_TO_COL, static_cast<uint32_t>(right));
    uint32_t box_off = op_offset(box);
    unsigned char* box_op = genop(OP_BOX);
    put_be24(box_op + OPR_A, box_off);
    unsigned char* save = genop(OP_SAVE);
    put_be24(save + OPR_A, primary);
    put_be24(cur_entry + PROC_BEFORE, pop_level());

    push_level();
    unsigned char* restore = genop(OP_RESTORE);
    put_be24(restore + OPR_A, primary);
    put_be24(cur_entry + PROC_AFTER, pop_level());

    // The REFRESH statements still waiting for their ACCEPT belong to the block that holds this
    // clause; they are looked up when that block closes, not here, so an ACCEPT after the clause
    // still answers them.
    if (h.using_field) {
        bool shown = false;
        for (const shown_field& s : h.showing) shown = shown || s.field == h.using_field;
        if (!shown) compile_warning("USING field not being shown", field_name(h.using_field));
    }
}

// Whether the field may be taken from the help object: it is in its record, and a prefix names the
// object (no prefix does for an object whose fields join).
bool in_help_object(uint32_t primary, uint32_t field, uint32_t prefix) {
    if (!field_in_obj(primary, field)) return false;
    return prefix == primary || (prefix == 0 && !object_no_joins(primary));
}

// The new entry of a help screen, named by the clause's keyword as the source spells it.
uint32_t make_help_entry(const char* name) {
    uint32_t e = find_proc(HELP_ENTRY_SEARCH, true);
    rename_proc(e, name);
    unsigned char* entry = op_addr(e);
    put_be16(entry + PROC_FLAGS_A, PROC_KIND_SCREEN);
    put_be16(entry + PROC_FLAGS_B, HELP_SCREEN_FLAGS_B);
    put_be16(entry + PROC_REVIEW_LINES, 1);
    for (const char* m : {"~-select", "find", "next-scr", "prev-scr", "next", "prev"}) allow_mode(op_addr(e) + PROC_MODES, m);
    return e;
}

}  // namespace

int compile_help_screen(accept_desc& a, uint32_t) {
    if (accept_now.help_given) syntax_error(41);
    accept_now.help_given = true;
    accepted acc;
    acc.field = a.get24(ACD_FIELD);
    acc.subscript = a.get24(ACD_SUBSCRIPT);
    acc.object = a.length >= ACD_WITH_OBJECT ? a.get24(ACD_OBJECT) : 0;

    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    unsigned char* saved_entry = cur_entry;
    uint16_t saved_mode_flags = block_mode_flags;
    uint32_t e = make_help_entry(name);
    a.put24(ACD_HELP_SCREEN, e);
    cur_entry = op_addr(e);
    push_query_state();

    help_clause h;
    int rc = 0;
    for (;;) {
        int32_t t = gettok();
        int word = word_of(t);
        if (at_statement_end(t)) break;
        if (word == KW_AT_SIGN) {
            unsigned char scratch[6] = {};
            if (h.corner_given) syntax_error(41);
            unsigned char* corner = h.corner_given ? scratch : h.corner;
            if (read_row(corner, corner + 3, false) == 0) h.corner_given = true;
        } else if (word == KW_PRIMARY) {
            compile_primary_clause();
        } else if (word == KW_SHOWING) {
            if (h.showing_given) syntax_error(41);
            bool first = !h.showing_given;
            h.showing_given = true;
            if (read_showing_list(h, first) != 0) rc = -1;
        } else if (word == KW_USING) {
            if (h.using_field) syntax_error(41);
            if (read_using(h, acc) != 0) rc = -1;
        } else if (word == KW_OCCURS) {
            read_occurs(h);
        } else {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
    }
    conv_primary();
    pop_query_state();
    cur_entry = saved_entry;

    unsigned char* entry = op_addr(e);
    uint32_t primary = get_be24(entry + PROC_PRIMARY);
    bool checked = true;
    if (!primary) {
        compile_error("No PRIMARY clause for HELP-SCREEN", nullptr);
        checked = false;
    } else if (h.showing.empty()) {
        compile_error("No SHOWING clause for HELP-SCREEN", nullptr);
        checked = false;
    } else if (h.corner_given && (!is_literal(h.corner) || !is_literal(h.corner + 3))) {
        compile_error("HELP-SCREEN window coordinates cannot be expressions", nullptr);
        checked = false;
    }
    if (checked) {
        int top = h.corner_given ? static_cast<int>(get_be24(h.corner)) : DEFAULT_TOP;
        int left = h.corner_given ? static_cast<int>(get_be24(h.corner + 3)) : DEFAULT_LEFT;
        long occurs = h.occurs ? h.occurs : OCCURS_BASE - top;
        if (occurs < 1) {
            compile_error("HELP-SCREEN OCCURS amount is too small", nullptr);
            checked = false;
        } else {
            int bottom = top + static_cast<int>(occurs) + FRAME_ROWS;
            if (bottom >= std::max(SCR_NOMINAL_ROWS, 24)) compile_error("HELP-SCREEN extends past bottom of screen", nullptr);
            put_be24(entry + PROC_WIN_TOP, static_cast<uint32_t>(top));
            put_be24(entry + PROC_WIN_LEFT, static_cast<uint32_t>(left));
            put_be24(entry + PROC_WIN_BOTTOM, static_cast<uint32_t>(bottom));
            put_be16(entry + PROC_REVIEW_COUNT, static_cast<uint16_t>(occurs));
            put_be16(entry + PROC_REVIEW_LINES, 1);
            put_be16(entry + PROC_REVIEW_ROW, static_cast<uint16_t>(top + 1));

            if (h.showing_object && h.showing_object != primary) syntax_error(132);
            uint32_t taken = h.using_field ? h.using_field : acc.field;
            uint32_t taken_prefix = h.using_field ? h.using_object : acc.object;
            if (!in_help_object(primary, taken, taken_prefix))
                compile_error("Field not contained in help object", field_name(taken));
            for (const shown_field& s : h.showing)
                if (!field_in_obj(primary, s.field)) compile_error("Field not contained in help object", field_name(s.field));

            // The generated ACCEPTs stand in the DETAIL of a SCREEN, in a chain of their own.
            accept_state saved_state = accept_now;
            uint32_t saved_accept = last_accept;
            uint16_t saved_picture = picture_sizeword;
            int saved_kind = block_kind, saved_section = section_marker;
            cur_entry = entry;
            block_kind = PROC_KIND_SCREEN;
            section_marker = 1;
            build_help_screen(h, acc, top, left, bottom);
            // A list that copies into a local field of the enclosing block works in that block's
            // local storage: its entry covers as much of it as the block has now.
            if (static_cast<uint16_t>(get_be16(op_addr(acc.field) + FD_DICT)) == DICT_LOCAL)
                put_be16(op_addr(e) + PROC_LOCAL_SIZE, get_be16(saved_entry + PROC_LOCAL_SIZE));
            cur_entry = saved_entry;
            block_kind = saved_kind;
            section_marker = saved_section;
            last_accept = saved_accept;
            picture_sizeword = saved_picture;
            accept_now = saved_state;
        }
    }
    block_mode_flags = saved_mode_flags;
    return rc;
}
