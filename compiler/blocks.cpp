// Blocks: the entry records (their list in proc_list.cpp), heading clauses, sections compiled through the dispatcher, end-of-block checks.
#include "compiler/db_stmts.h"
#include "compiler/blocks.h"
#include "compiler/display.h"

#include <cstring>
#include <initializer_list>

#include "compiler/program.h"
#include "compiler/query.h"
#include "compiler/statements.h"
#include "compiler/fields.h"
#include "frontend/expr_hooks.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/modes.h"
#include "compiler/objects.h"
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

// An operand is three big-endian bytes: either the literal value itself or, with NUM_CHAIN_BIT
// set, a reference to an expression chain. Values may be compared at compile time only when this
// is true.
bool is_literal(const unsigned char* operand) { return !(get_be24(operand) & NUM_CHAIN_BIT); }

// Bits are only added to the flags word at `pos` of the current entry; those already set stay, so
// clauses can build up one word in any order.
void set_flag(int pos, uint16_t bit) { put_be16(cur_entry + pos, static_cast<uint16_t>(get_be16(cur_entry + pos) | bit)); }
// The screen's heading had a SELECT of its own (a PRIMARY's query is made later).
bool heading_select = false;

// True when at least one of `bits` is set, not necessarily all of them. A mask of 0 gives false,
// which the flag table further down relies on for its empty columns.
bool has_flag(int pos, uint16_t bits) { return (get_be16(cur_entry + pos) & bits) != 0; }

void skip_is() {
    if (keyword_token(gettok()) != KW_ARE) lex_flags |= LEX_PUSHBACK;
}

// Takes the next token only when it is the keyword asked for; otherwise the token is pushed back
// for the next reader. Names and literals are excluded explicitly, so that they cannot pass for a
// keyword.
bool next_is(int token) {
    int32_t t = gettok();
    if (keyword_token(t) == token && t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER) return true;
    lex_flags |= LEX_PUSHBACK;
    return false;
}

// @ row, column into two operands; `window_checks`: checked against the block's WINDOW.
int read_position(int row_pos, int col_pos, bool window_checks = false) {
    return read_row(cur_entry + row_pos, cur_entry + col_pos, window_checks);
}

// These switches describe the heading being compiled. compile_screen resets them for each block,
// the clause functions set them, and end_of_heading checks the combinations that cannot be judged
// until the whole heading has been read.
bool full_window = false;
bool window_given = false;
bool title_given = false;
bool colour_given = false;
bool params_given = false;
bool returns_given = false;
bool position_given = false;
bool button_given = false;
bool params_from_do = false;   // lists an earlier DO built when the heading began
bool returns_from_do = false;
bool referenced_without_args = false;

// A clause given once: true the first time, syntax error 41 after.
bool first_time(bool& given) {
    if (given) {
        syntax_error(41);
        return false;
    }
    given = true;
    return true;
}

int compile_window() {
    // WINDOW and LEAVE-PARENT-SCREEN exclude each other. This catches the one order, and the
    // LEAVE-PARENT-SCREEN case tests window_given for the other.
    if (window_given || has_flag(PROC_FLAGS_A, PROCA_LEAVE_PARENT)) {
        syntax_error(41);
        return skip_clause();
    }
    window_given = true;
    // WINDOW without a position means rows 1 to 24 and columns 1 to 80. full_window records that
    // these bounds were not written out, which lets end_of_heading widen them.
    if (!next_is(KW_AT_SIGN)) {
        put_be24(cur_entry + PROC_WIN_TOP, 1);
        put_be24(cur_entry + PROC_WIN_LEFT, 1);
        put_be24(cur_entry + PROC_WIN_BOTTOM, 24);
        put_be24(cur_entry + PROC_WIN_RIGHT, 80);
        full_window = true;
        return 0;
    }
    read_position(PROC_WIN_TOP, PROC_WIN_LEFT);  // after an error in the corner the clause goes on
    if (!next_is(KW_TO)) {
        syntax_error(0);
        return skip_clause();
    }
    if (!next_is(KW_AT_SIGN)) {
        syntax_error(3);
        return skip_clause();
    }
    if (read_position(PROC_WIN_BOTTOM, PROC_WIN_RIGHT) != 0) return -1;
    // Offset 0 compares the rows and offset 3 the columns, so the column operand must directly
    // follow the row operand in the entry. Corners given in the wrong order are swapped: @10,60 TO
    // @5,20 becomes top 5, left 20, bottom 10, right 60. A pair with an expression in it stays as
    // written, since its values are not known yet.
    for (int pair : {0, 3}) {
        unsigned char* top = cur_entry + PROC_WIN_TOP + pair;
        unsigned char* bottom = cur_entry + PROC_WIN_BOTTOM + pair;
        if (is_literal(top) && is_literal(bottom) && get_be24(bottom) < get_be24(top)) {
            uint32_t v = get_be24(top);
            put_be24(top, get_be24(bottom));
            put_be24(bottom, v);
        }
    }
    if (next_is(KW_RELATIVE)) {
        // TO is optional after RELATIVE, so the result is ignored.
        next_is(KW_TO);
        if (!next_is(KW_AT_SIGN)) {
            syntax_error(3);
            return skip_clause();
        }
        return read_position(PROC_REL_ROW, PROC_REL_COL);
    }
    return 0;
}

// A numeric operand clause (WINDOW-POSITION, BUTTON-SIZE).
int operand_clause(bool& given, int pos) {
    if (!first_time(given)) return skip_clause();
    skip_is();
    return num_operand(cur_entry + pos, -1);  // a negative literal is kept as a chain
}

int compile_title() {
    if (!first_time(title_given)) return skip_clause();
    skip_is();
    uint32_t chain = value_chain(true);
    if (!chain) return -1;
    unsigned char* op = op_addr(chain);
    // Only a title that is a single literal is turned into a text operation; a literal that starts
    // a longer expression has a next operation and is left alone.
    if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, 'D');
    put_be24(cur_entry + PROC_TITLE, chain);
    return 0;
}

int compile_colour() {
    if (!first_time(colour_given)) return skip_clause();
    skip_is();
    if (num_operand(cur_entry + PROC_FOREGROUND, -1) != 0) return -1;
    if (next_is(KW_ON)) return num_operand(cur_entry + PROC_BACKGROUND, -1);
    // A single colour is the background. COLOR 7 is first read into the foreground, then moved,
    // leaving background 7 and foreground 0; COLOR 7 ON 1 has already returned with 7 on 1. All
    // three bytes are copied, so an expression operand moves intact.
    std::memcpy(cur_entry + PROC_BACKGROUND, cur_entry + PROC_FOREGROUND, 3);
    put_be24(cur_entry + PROC_FOREGROUND, 0);
    return 0;
}

int review_occurs();

// OCCURS and the REVIEW colours, in either order.
int compile_review() {
    bool occurs = false, colours = false;
    for (;;) {
        if (next_is(KW_OCCURS)) {
            occurs = true;
            // A bad OCCURS ends the clause at once, so the message about a missing OCCURS is not
            // added to the error already reported.
            if (review_occurs() != 0) return -1;
        } else if (next_is(KW_COLOR)) {
            if (colours) {
                syntax_error(41);
                skip_clause();
                continue;
            }
            colours = true;
            read_colours(cur_entry + PROC_REVIEW_FG, cur_entry + PROC_REVIEW_BG, false);
        } else {
            break;
        }
    }
    if (!occurs) compile_error("REVIEW/DATA-GRID requires OCCURS factor", nullptr);
    return 0;
}

// Reads the number of entries after OCCURS and, after BY, the lines each entry takes. PROCB_REVIEW
// is set only when both were accepted, so after an error the screen is not treated as a REVIEW.
int review_occurs() {
    if (gettok() != TOK_NUMBER) {
        syntax_error(9);
        return skip_clause();
    }
    // At least two entries are required, as a whole number without a sign.
    if (!lex_unsigned_whole() || lex_value < 2) {
        syntax_error(10);
        return skip_clause();
    }
    long entries = static_cast<long>(lex_value);
    long lines = 1;
    put_be16(cur_entry + PROC_REVIEW_COUNT, static_cast<uint16_t>(entries));
    // Without BY nothing is stored here: the entry keeps the 1 line that compile_screen put in
    // beforehand.
    if (next_is(KW_BY)) {
        if (gettok() != TOK_NUMBER) {
            syntax_error(9);
            return skip_clause();
        }
        if (!lex_unsigned_whole() || lex_value < 1 || lex_value > 5) {
            syntax_error(10);
            return skip_clause();
        }
        lines = static_cast<long>(lex_value);
        put_be16(cur_entry + PROC_REVIEW_LINES, static_cast<uint16_t>(lines));
    }
    set_flag(PROC_FLAGS_B, PROCB_REVIEW);
    // The area is entries times lines: 12 BY 2 makes 24 and passes, 10 BY 3 makes 30 and draws the
    // warning. It is held back once errors have been reported.
    if (!diag_errors && entries * lines > 24) compile_warning("Review area may exceed window", nullptr);
    return 0;
}

int compile_allow() {
    skip_is();
    for (;;) {
        int32_t t = gettok();
        int token = keyword_token(t);
        // The list has no closing word. It ends at a statement, a literal, the end of the source
        // or another clause keyword; NEXT and PREV are clause keywords too, but here they name
        // modes and must not end it.
        if ((t & KWC_STATEMENT) || t == TOK_EOF || t == TOK_ALPHA || t == TOK_NUMBER) break;
        if (t != TOK_NAME && (t & KWC_CLAUSE) && token != KW_NEXT && token != KW_PREV) break;
        unsigned char* list = cur_entry + PROC_MODES;
        // SEARCH stands for five modes, added in this order. The order matters, because
        // order_review_modes later looks at the first two entries of the list.
        if (t != TOK_NAME && token == KW_SEARCH) {
            for (const char* m : {"next-scr", "prev-scr", "find", "next", "prev"}) allow_mode(list, m);
        } else if (t != TOK_NAME && token == KW_PREV) {
            allow_mode(list, "prev");
        } else if (t != TOK_NAME && token == KW_SHOW) {
            allow_mode(list, "~-show");
        } else {
            allow_mode(list, lex_text);
        }
    }
    // The token that ended the list belongs to the next clause or statement, so it goes back to
    // the lexer.
    lex_flags |= LEX_PUSHBACK;
    return 0;
}

int compile_export() {
    max_opt_ver(6);
    set_flag(PROC_FLAGS_C, PROCC_EXPORT);
    unsigned char* header = op_area();
    // The ordinal is the number of exports already in the list: the first gets 0, the second 1.
    // New nodes go in at the head, so the list runs from the newest to the oldest and must be
    // counted before this one is linked.
    uint16_t ordinal = 0;
    for (uint32_t n = get_be24(header + OPH_MAPS); n; n = get_be24(op_addr(n) + NODE_NEXT)) ++ordinal;
    unsigned char* node = alloc_op(LINKN_SIZE);
    put_be16(node + LINKN_ORDINAL, ordinal);
    put_be24(node + LINKN_TARGET, op_offset(cur_entry));
    put_be24(node + NODE_NEXT, get_be24(header + OPH_MAPS));
    put_be24(header + OPH_MAPS, op_offset(node));
    // Slots are numbered from 1, and 0 means that the entry has none. An entry that already has a
    // slot keeps it, and the counter in the header does not move.
    if (!get_be16(cur_entry + PROC_MAP_SLOT)) {
        uint16_t slot = static_cast<uint16_t>(get_be16(header + OPH_MAP_SLOTS) + 1);
        put_be16(header + OPH_MAP_SLOTS, slot);
        put_be16(cur_entry + PROC_MAP_SLOT, slot);
    }
    return 0;
}

// A clause valid in one kind of block only: syntax error 5 elsewhere. `keep`: the clause is
// still read.
bool only_in(int kind, bool keep) {
    // With `keep` false the rest of the statement is skipped and the caller must not read the
    // clause; with `keep` true the error is reported but the caller goes on, so the clause's
    // operands are still consumed.
    if (block_kind == kind) return true;
    syntax_error(5);
    if (!keep) skip_statement();
    return keep;
}

// A heading clause of any kind of block. False for a word that is none.
bool block_heading_clause(int token) {
    // True means that the word was recognised, not that its clause was correct: errors are
    // reported where they are found, and the heading goes on with the next clause.
    switch (token) {
        case KW_WINDOW: compile_window(); return true;
        case KW_WINDOW_POSITION:
            max_opt_ver(7);
            operand_clause(position_given, PROC_WIN_POSITION);
            return true;
        case KW_LEAVE_PARENT_SCREEN:
            // Counterpart of the test in compile_window, for a WINDOW that came first.
            if (window_given) syntax_error(41);
            else set_flag(PROC_FLAGS_A, PROCA_LEAVE_PARENT);
            return true;
        case KW_TITLE: compile_title(); return true;
        case KW_COLOR: compile_colour(); return true;
        case KW_HELP:
            // HELP KEY and its literal are read for their syntax only; nothing is stored in the
            // entry.
            if (!next_is(KW_KEY)) {
                syntax_error(0);
                skip_statement();
                return true;
            }
            skip_is();
            if (gettok() != TOK_ALPHA) {
                syntax_error(8);
                skip_statement();
                return true;
            }
            compile_warning("Obsolete clause", "help");
            return true;
        case KW_EXPORT: compile_export(); return true;
        case KW_NO_OVERRIDE:
        case KW_CAN_OVERRIDE:
            // EXPORT must already have been read, so the order of the clauses matters. The two
            // override clauses exclude each other, and either one given twice is refused as well.
            if (!has_flag(PROC_FLAGS_C, PROCC_EXPORT)) compile_error("Clause must follow EXPORT", nullptr);
            else if (has_flag(PROC_FLAGS_C, PROCC_NO_OVERRIDE | PROCC_CAN_OVERRIDE)) syntax_error(41);
            else set_flag(PROC_FLAGS_C, token == KW_NO_OVERRIDE ? PROCC_NO_OVERRIDE : PROCC_CAN_OVERRIDE);
            return true;
        case KW_PARAMETER:
            if (!first_time(params_given)) {
                skip_clause();
                return true;
            }
            // An earlier reference to this block left no parameter list, so parameters declared
            // now would not agree with it.
            if (referenced_without_args) syntax_error(110);
            compile_field_list(1);
            return true;
        case KW_RETURN:
            if (!first_time(returns_given)) {
                skip_clause();
                return true;
            }
            compile_field_list(2);
            return true;
        // LOCAL has no check for a second use, so a heading may contain several LOCAL lists.
        case KW_LOCAL: compile_field_list(0); return true;
        case KW_STOP_EXIT_ALL: set_flag(PROC_FLAGS_A, PROCA_STOP_EXIT_ALL); return true;
        case KW_ALWAYS_ADD: set_flag(PROC_FLAGS_A, PROCA_ALWAYS_SHOW); return true;
        case KW_BUTTON_SIZE:
            if (only_in(PROC_KIND_MENU, true)) operand_clause(button_given, PROC_BUTTON_SIZE);
            return true;
        case KW_TREE_MENU:
            only_in(PROC_KIND_MENU, true);
            set_flag(PROC_FLAGS_A, PROCA_TREE_MENU);
            return true;
        case KW_FORM_ENTRY:
        case KW_SEQUENTIAL_ENTRY: {
            only_in(PROC_KIND_SCREEN, true);
            uint16_t mine = token == KW_FORM_ENTRY ? PROCC_FORM_ENTRY : PROCC_SEQUENTIAL_ENTRY;
            uint16_t other = token == KW_FORM_ENTRY ? PROCC_SEQUENTIAL_ENTRY : PROCC_FORM_ENTRY;
            // Only the opposite entry style is refused; repeating the same clause sets the same
            // bit again without an error.
            if (has_flag(PROC_FLAGS_C, other)) syntax_error(41);
            else set_flag(PROC_FLAGS_C, mine);
            return true;
        }
        default: return false;
    }
}

// A SCREEN's heading clause that sets one flag bit, refused with incompatible bits set. False
// for a word that is none.
bool screen_flag_clause(int token) {
    // One row per clause: the keyword, the flags word and bit it sets, and for each of the three
    // flags words the bits that must not be set yet.
    struct flag_clause {
        int token;
        int pos;
        uint16_t bit;
        uint16_t refused_a;  // incompatible bits of flags word A
        uint16_t refused_b;  // of flags word B
        uint16_t refused_c;  // of flags word C
    };
    // REVIEW-FROM-END, for example, sets its bit in word B unless START-ON-CURRENT is set in word
    // A, or FROM-CURRENT or FROM-START in word B. The last two rows list their own bit among the
    // refused ones, so repeating them is an error; repeating a clause whose row leaves its own bit
    // out is accepted.
    static const flag_clause screen_flags[] = {
        {KW_REVIEW_BOTTOM_TO_TOP, PROC_FLAGS_B, PROCB_BOTTOM_TO_TOP, 0, 0, 0},
        {KW_REVIEW_FROM_CURRENT, PROC_FLAGS_B, PROCB_REVIEW_FROM_CURRENT, 0, PROCB_REVIEW_FROM_END | PROCB_REVIEW_FROM_START, 0},
        {KW_REVIEW_FROM_END, PROC_FLAGS_B, PROCB_REVIEW_FROM_END, PROCA_START_ON_CURRENT,
         PROCB_REVIEW_FROM_CURRENT | PROCB_REVIEW_FROM_START, 0},
        {KW_REVIEW_FROM_START, PROC_FLAGS_B, PROCB_REVIEW_FROM_START, PROCA_START_ON_CURRENT,
         PROCB_REVIEW_FROM_END | PROCB_REVIEW_FROM_CURRENT, 0},
        {KW_NO_REVIEW_COLUMN_SEPARATORS, PROC_FLAGS_B, PROCB_NO_COLUMN_LINES, 0, 0, 0},
        {KW_NO_REVIEW_ROW_SEPARATORS, PROC_FLAGS_B, PROCB_REVIEW_FRAME, 0, 0, 0},
        {KW_NO_REVIEW_SEPARATORS, PROC_FLAGS_B, PROCB_NO_COLUMN_LINES | PROCB_REVIEW_FRAME, 0, 0, 0},
        {KW_START_ON_CURRENT_RECORD, PROC_FLAGS_A, PROCA_START_ON_CURRENT, 0, PROCB_REVIEW_FROM_END | PROCB_REVIEW_FROM_START, 0},
        {KW_STAY_IN_CORRECT, PROC_FLAGS_A, PROCA_STAY_IN_CORRECT, 0, 0, 0},
        {KW_FIND_FOR_CURRENCY, PROC_FLAGS_A, PROCA_FIND_FOR_CURRENCY, 0, 0, 0},
        {KW_PROMPT_FOR_SEARCH, PROC_FLAGS_A, PROCA_PROMPT_FOR_SEARCH, 0, 0, 0},
        {KW_NO_PROMPT_FOR_SEARCH, PROC_FLAGS_A, PROCA_NO_PROMPT_FOR_SEARCH, 0, 0, 0},
        {KW_NO_OK_CANCEL, PROC_FLAGS_C, PROCC_NO_OK_CANCEL, 0, 0, PROCC_NO_OK_CANCEL | PROCC_POSITION_ON_OK},
        {KW_POSITION_ON_OK, PROC_FLAGS_C, PROCC_POSITION_ON_OK, 0, 0, PROCC_NO_OK_CANCEL | PROCC_POSITION_ON_OK},
    };
    for (const flag_clause& c : screen_flags) {
        if (c.token != token) continue;
        // The word is known even when the block is of the wrong kind, so true is returned and no
        // later group of clauses reports it again.
        if (!only_in(PROC_KIND_SCREEN, false)) return true;
        // Besides the table's masks, REVIEW-FROM-END is refused once the entry has a query. The
        // checks see only the clauses read so far, so for each conflicting pair it is the later
        // clause that is reported.
        if (has_flag(PROC_FLAGS_A, c.refused_a) || has_flag(PROC_FLAGS_B, c.refused_b) ||
            has_flag(PROC_FLAGS_C, c.refused_c) ||
            (c.token == KW_REVIEW_FROM_END && get_be24(cur_entry + PROC_QUERY)))
            syntax_error(41);
        else set_flag(c.pos, c.bit);
        return true;
    }
    return false;
}

// The other heading clauses of SCREENs only. False for a word that is none.
bool screen_heading_clause(int token) {
    switch (token) {
        case KW_PROMPT:
            if (!only_in(PROC_KIND_SCREEN, false)) return true;
            if (!next_is(KW_AT_SIGN)) {
                syntax_error(3);
                skip_clause();
                return true;
            }
            read_position(PROC_PROMPT_ROW, PROC_PROMPT_COL, true);
            return true;
        case KW_REVIEW:
            if (only_in(PROC_KIND_SCREEN, false)) compile_review();
            return true;
        case KW_DATA_GRID:
            if (only_in(PROC_KIND_SCREEN, false)) {
                // The grid bit comes on top of the REVIEW handling: a DATA-GRID needs OCCURS too,
                // and review_occurs sets PROCB_REVIEW for it, so later tests for a REVIEW include
                // grids.
                set_flag(PROC_FLAGS_B, PROCB_DATA_GRID);
                compile_review();
            }
            return true;
        case KW_ALLOW:
            if (only_in(PROC_KIND_SCREEN, false)) compile_allow();
            return true;
        case KW_PRIMARY:
            if (only_in(PROC_KIND_SCREEN, false)) compile_primary_clause();
            return true;
        case KW_WHEN: {
            // A screen with a PRIMARY object takes the condition into its primary-key query.
            if (!only_in(PROC_KIND_SCREEN, false)) return true;
            // A second WHEN is refused, and so is a WHEN after the screen has a query, whether
            // from a SELECT or from an earlier condition on the primary object.
            if (get_be24(cur_entry + PROC_WHEN) || get_be24(cur_entry + PROC_QUERY)) {
                syntax_error(41);
                skip_clause();
                return true;
            }
            // When this returns true the condition has been dealt with. Otherwise it is compiled
            // as a plain chain into PROC_WHEN, and end_of_heading reports it if no PRIMARY has
            // turned up by then.
            if (conv_primary_when(true)) return true;
            uint32_t chain = cond_chain();
            put_be24(cur_entry + PROC_WHEN, chain);
            return true;
        }
        default: return false;
    }
}

// One heading clause; false when the heading ends at this token.
bool heading_clause(int32_t t) {
    int token = keyword_token(t);
    // A name or literal is given a token that matches no clause, so it falls through all three
    // groups to the syntax error below.
    if (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) token = -1;
    if (block_heading_clause(token) || screen_flag_clause(token) || screen_heading_clause(token)) return true;
    syntax_error(5);
    skip_statement();
    // The result is true here as well: compile_screen has tested for the end of the heading before
    // it calls this.
    return true;
}

// A review paged from the bottom or the end offers the previous screen first.
void order_review_modes() {
    // Only the first two modes are examined, and a list with fewer is left alone. If they are next
    // screen and then previous screen, the mode references are exchanged between the two nodes, so
    // the links of the list do not change.
    uint32_t first = get_be24(cur_entry + PROC_MODES);
    uint32_t second = first ? get_be24(op_addr(first) + NODE_NEXT) : 0;
    if (!second) return;
    uint32_t m1 = get_be24(op_addr(first) + MREF_MODE), m2 = get_be24(op_addr(second) + MREF_MODE);
    if ((get_be16(op_addr(m1) + MODE_ACTION) & MODEA_NEXT_SCR) && (get_be16(op_addr(m2) + MODE_ACTION) & MODEA_PREV_SCR)) {
        put_be24(op_addr(first) + MREF_MODE, m2);
        put_be24(op_addr(second) + MREF_MODE, m1);
    }
}

void end_of_heading() {
    // Both facts are taken before conv_primary runs, because that call may give the entry a query
    // of its own. heading_select keeps the answer for is_key_field, which runs after the sections
    // are compiled.
    bool primary = get_be24(cur_entry + PROC_PRIMARY) != 0;
    bool select = get_be24(cur_entry + PROC_QUERY) != 0;
    heading_select = select;
    // A WHEN needs a PRIMARY object, and a REVIEW needs either a PRIMARY or a SELECT to supply its
    // records.
    if ((get_be24(cur_entry + PROC_WHEN) && !primary) || (has_flag(PROC_FLAGS_B, PROCB_REVIEW) && !primary && !select))
        syntax_error(6);
    // An earlier DO passed arguments or expected results, so the heading must declare the matching
    // list.
    if ((params_from_do && !params_given) || (returns_from_do && !returns_given)) syntax_error(110);
    // A WINDOW without bounds grows to 255 by 255 when WINDOW-POSITION is a single signed literal.
    // operand_clause has such a literal kept as a chain, which is why the operation is inspected
    // here and not the operand's value.
    if (full_window) {
        uint32_t pos = get_be24(cur_entry + PROC_WIN_POSITION);
        unsigned char* chain = (pos & NUM_CHAIN_BIT) ? op_addr(pos & ~NUM_CHAIN_BIT) : nullptr;
        if (chain && chain[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(chain + OPR_NEXT) &&
            fld_is_signed(static_cast<uint16_t>(get_be16(chain + OPR_W)))) {
            put_be24(cur_entry + PROC_WIN_BOTTOM, 255);
            put_be24(cur_entry + PROC_WIN_RIGHT, 255);
        }
    }
    // The program's entry block is exempt from these two warnings: it may have a COLOR or TITLE
    // without a WINDOW.
    bool is_entry_proc = get_be24(op_area() + OPH_ENTRY) == op_offset(cur_entry);
    if (!is_entry_proc && !window_given) {
        if (colour_given) compile_warning("COLOR requires WINDOW to be specified", nullptr);
        if (title_given) compile_warning("TITLE requires WINDOW to be specified", nullptr);
    }
    if (has_flag(PROC_FLAGS_B, PROCB_BOTTOM_TO_TOP | PROCB_REVIEW_FROM_END)) order_review_modes();
    if (has_flag(PROC_FLAGS_B, PROCB_REVIEW_OPTIONS) && !has_flag(PROC_FLAGS_B, PROCB_REVIEW))
        compile_warning("REVIEW options on non-REVIEW screen", nullptr);
    // A SELECT in the heading takes precedence; only without one is the query made from the
    // PRIMARY clause.
    if (primary && !select) conv_primary();
    if (uint32_t object = get_be24(cur_entry + PROC_PRIMARY)) {
        // The modes the screen allows decide what its primary object must permit.
        if (!get_be24(cur_entry + PROC_MODES)) block_mode_flags = OBJF_EVERY_CHANGE;
        unsigned char* o = op_addr(object);
        // The bits are added to those the object already has, so what other blocks required of it
        // is kept.
        put_be16(o + OBJ_FLAGS, static_cast<uint16_t>(get_be16(o + OBJ_FLAGS) | block_mode_flags));
    }
}

// Whether an accepted field is a key field of the screen: with a SELECT, a field of its ORDER
// BY list, else a part of key 1 of its first object; with a PRIMARY, a part of the key the
// clause names (key 1 when none).
bool is_key_field(uint32_t field) {
    // heading_select is tested and not just PROC_QUERY, since a PRIMARY screen can have a query by
    // now and must still be judged by its key.
    if (uint32_t query = heading_select ? get_be24(cur_entry + PROC_QUERY) : 0) {
        const unsigned char* q = op_addr(query);
        if (uint32_t n = get_be24(q + SD_ORDER)) {
            for (; n; n = get_be24(op_addr(n) + QN_NEXT))
                if (get_be24(op_addr(get_be24(op_addr(n) + QN_ENTRY)) + SF_FIELD) == field) return true;
            // An ORDER BY list decides alone: a field missing from it is no key field, even if it
            // is part of key 1.
            return false;
        }
        uint32_t from = get_be24(q + SD_FROM);
        if (!from) return false;
        uint32_t key = object_key(get_be24(op_addr(from) + FROM_OBJ), 1);
        for (uint32_t p = key ? get_be24(op_addr(key) + KEY_PARTS) : 0; p; p = get_be24(op_addr(p) + KPART_NEXT))
            if (get_be24(op_addr(p) + KPART_FIELD) == field) return true;
        return false;
    }
    uint32_t object = get_be24(cur_entry + PROC_PRIMARY);
    if (!object) return false;
    // A key number of 0 in the entry means that none was named, and key 1 is used.
    int number = cur_entry[PROC_KEY_NUMBER] ? cur_entry[PROC_KEY_NUMBER] : 1;
    uint32_t key = object_key(object, number);
    for (uint32_t p = key ? get_be24(op_addr(key) + KEY_PARTS) : 0; p; p = get_be24(op_addr(p) + KPART_NEXT))
        if (get_be24(op_addr(p) + KPART_FIELD) == field) return true;
    return false;
}

// A screen whose DETAIL accepts no key field cannot find a record: its "find" mode goes.
void check_find_mode() {
    // Follows the DETAIL chain through its next links and stops at the first ACCEPT of a key
    // field; one is enough to keep the mode. A DETAIL with no operations loses it.
    for (uint32_t op = get_be24(cur_entry + PROC_DETAIL); op; op = get_be24(op_addr(op) + OPR_NEXT)) {
        const unsigned char* o = op_addr(op);
        if (o[OPR_OPCODE] != OP_ACCEPT) continue;
        uint32_t desc = get_be24(o + OPR_A);
        if (desc && is_key_field(get_be24(op_addr(desc) + ACD_FIELD))) return;
    }
    disallow_mode(cur_entry + PROC_MODES, "find");
    put_be16(cur_entry + PROC_FLAGS_A, static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_A) | PROCA_NO_FIND));
}

// Runs after all sections have been stored in the entry, because check_find_mode reads the DETAIL
// chain from there. It removes modes the finished screen cannot use and then clears the shared
// block state for the next definition.
void end_of_block() {
    emit_reset();
    check_local_fields();
    // Paging by screens makes sense only with several entries on view, so a screen that is not a
    // REVIEW loses both modes, even if ALLOW listed them.
    if (block_kind == PROC_KIND_SCREEN && !has_flag(PROC_FLAGS_B, PROCB_REVIEW)) {
        disallow_mode(cur_entry + PROC_MODES, "next-scr");
        disallow_mode(cur_entry + PROC_MODES, "prev-scr");
    }
    if (block_kind == PROC_KIND_SCREEN && (get_be24(cur_entry + PROC_PRIMARY) || get_be24(cur_entry + PROC_QUERY)))
        check_find_mode();
    // 25 options pass and the 26th brings the warning, unless the menu has a bitmap, is a tree
    // menu or carries the ALWAYS-ADD flag.
    if (block_kind == PROC_KIND_MENU && menu_option_count >= 26 && !menu_has_bitmap &&
        !has_flag(PROC_FLAGS_A, PROCA_ALWAYS_SHOW | PROCA_TREE_MENU))
        compile_warning("Popup menus only support 25 items", proc_entry_name(op_offset(cur_entry)));
    block_kind = 0;
    prog.section = SECTION_NONE;
    in_block_detail = false;
    prog.loop_depth = 0;
    prog.cond_depth = 0;
}

}  // namespace

// Pending refresh references are resolved in either case. With `keep` true the rest survives;
// otherwise the last ACCEPT is forgotten and the definition chain is ended.
void reset_accept_state(bool keep) {
    resolve_refresh_refs();
    if (keep) return;
    last_accept = 0;
    end_definition_chain();
}

uint32_t compile_section(int32_t section_keyword, int end_keyword) {
    // A section starts without a previous ACCEPT, so nothing in it can refer back to one in the
    // section before.
    last_accept = 0;
    while (nest_top >= 0) pop_level();  // the statement markers stay chained through the block
    push_level();
    // A DETAIL that starts without its keyword passes 0 and so gets no debug operation for the
    // section word.
    if (section_keyword) put_debug_op(section_keyword);
    static int stops[5];
    // The body ends at any section word or at the block's own end keyword; the 0 closes the list.
    // The stop word itself is left for the section loop in compile_screen.
    stops[0] = KW_BEFORE;
    stops[1] = KW_AFTER;
    stops[2] = KW_DETAIL;
    stops[3] = end_keyword;
    stops[4] = 0;
    reset_scopes();
    compile_body(stops);
    uint32_t first = pop_level();
    // Emptying the levels above also closed the block's own level 0, so it is declared open again
    // here, after the section's chain has been taken off.
    nest_top = 0;  // the block stays open between its sections
    return first;
}

int compile_definition(int32_t keyword) { return compile_screen(keyword); }

// A block is compiled whole by compile_screen, which closes it at its end word, at the next block
// or at the end of the source: nothing is left open here.
void close_definition() {}

// Compiles a whole block in three steps: name and entry record, heading clauses up to the first
// statement, then the sections. Most errors are reported and compilation goes on; only a bad name
// gives up the statement.
int compile_screen(int32_t keyword) {
    int kind = PROC_KIND_PROCEDURE;
    int end_keyword = KW_END_PROCEDURE;
    bool api = false;
    switch (keyword_token(keyword)) {
        case KW_SCREEN: kind = PROC_KIND_SCREEN; end_keyword = KW_END_SCREEN; break;
        case KW_MENU: kind = PROC_KIND_MENU; end_keyword = KW_END_MENU; break;
        // An API is compiled as a procedure with its own end word and an extra flag bit.
        case KW_API: api = true; end_keyword = KW_END_API; break;
        default: break;
    }
    int32_t t = gettok();
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    if (t != TOK_NAME || check_name(name) != 0) {
        syntax_error(2);
        return skip_statement();
    }
    // This must be asked before find_proc, because afterwards the entry exists in either case.
    bool known = is_known_proc(name);
    uint32_t e = find_proc(name, true);
    unsigned char* header = op_area();
    // OPH_ENTRY is still zero for the first block, which has no earlier ACCEPT state to clear. The
    // test has to come before the assignment below.
    if (get_be24(header + OPH_ENTRY)) reset_accept_state(false);
    cur_entry = op_addr(e);
    prog.entry = e;
    prog.scratch = false;
    prog.any_entry = true;
    // The first block is the program's entry until one named "main" takes its place: with blocks
    // a, main and b, the entry ends up as main.
    if (!get_be24(header + OPH_ENTRY) || std::strcmp(name, "main") == 0) put_be24(header + OPH_ENTRY, e);
    // A kind is stored only when a block is defined, so a nonzero one means a second definition. A
    // mere reference leaves it zero.
    if (proc_entry_kind(e)) syntax_error(4);
    // The old flags are read before they are overwritten: they carry what earlier references
    // recorded. Of word B only PROCB_REFERENCED survives into the definition.
    uint16_t b = get_be16(cur_entry + PROC_FLAGS_B);
    block_mode_flags = (b & PROCB_SAME_FORWARD) ? OBJF_EVERY_CHANGE | OBJF_DEFINED : OBJF_DEFINED;
    put_be16(cur_entry + PROC_FLAGS_A, static_cast<uint16_t>(kind | (api ? PROCA_API : 0)));
    put_be16(cur_entry + PROC_FLAGS_B, static_cast<uint16_t>(b & PROCB_REFERENCED));
    put_be16(cur_entry + PROC_REVIEW_LINES, 1);
    block_kind = kind;
    menu_option_count = 0;
    menu_has_bitmap = false;
    full_window = window_given = title_given = colour_given = false;
    params_given = returns_given = position_given = button_given = false;
    // Lists present at this point can only come from before the heading, so they are noted now,
    // before PARAMETER or RETURN can fill them.
    params_from_do = get_be24(cur_entry + PROC_PARAMS) != 0;
    returns_from_do = get_be24(cur_entry + PROC_RETURNS) != 0;
    referenced_without_args = known && !params_from_do && (b & PROCB_REFERENCED);
    emit_reset();
    push_level();  // nesting level 0: the block is open

    for (;;) {
        t = gettok();
        // SELECT is a statement keyword, but in a SCREEN's heading it belongs to the heading. Any
        // other statement keyword ends the heading and is not consumed, so the section loop reads
        // it again.
        if (kind == PROC_KIND_SCREEN && (t & KWC_STATEMENT) && keyword_token(t) == KW_SELECT) {
            consume_keyword();
            compile_screen_select();
            continue;
        }
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        heading_clause(t);
    }
    end_of_heading();

    bool seen_before = false, seen_after = false, seen_detail = false;
    for (;;) {
        t = gettok();
        int token = keyword_token(t);
        // The start of another block also closes this one. Its keyword is not consumed, so it
        // remains for whoever compiles the next definition.
        if (t == TOK_EOF || ((t & KWC_BLOCK) && t != TOK_NAME)) break;
        if (token == KW_END || token == end_keyword) {
            consume_keyword();
            break;
        }
        if (token == KW_AFTER || token == KW_BEFORE) {
            consume_keyword();
            bool& seen = token == KW_AFTER ? seen_after : seen_before;
            // A procedure has no BEFORE or AFTER, and other blocks have each at most once. After
            // the error the section is still compiled, which keeps the parser in step with the
            // source.
            if (seen || kind == PROC_KIND_PROCEDURE) syntax_error(41);
            seen = true;
            // The marker is 0 in BEFORE, 1 in DETAIL and -1 in AFTER; the checks of screen
            // positions test it for 1.
            section_marker = token == KW_AFTER ? -1 : 0;
            prog.section = token == KW_AFTER ? SECTION_AFTER : SECTION_BEFORE;
            uint32_t chain = compile_section(t, end_keyword);
            put_be24(cur_entry + (token == KW_AFTER ? PROC_AFTER : PROC_BEFORE), chain);
            continue;
        }
        // A statement outside BEFORE and AFTER opens the DETAIL without its keyword. It is not
        // consumed, so it becomes the first statement of the section.
        int32_t section_word = 0;
        if (token == KW_DETAIL) {
            consume_keyword();
            section_word = t;
        }
        if (seen_detail) syntax_error(41);
        seen_detail = true;
        section_marker = 1;
        prog.section = SECTION_DETAIL;
        // The DETAIL of a screen or menu counts as being inside one loop, so its loop depth starts
        // at 1; a procedure's starts at 0. Both values are reset once the section is stored.
        in_block_detail = kind != PROC_KIND_PROCEDURE;
        prog.loop_depth = in_block_detail ? 1 : 0;
        uint32_t chain = compile_section(section_word, end_keyword);
        put_be24(cur_entry + PROC_DETAIL, chain);
        in_block_detail = false;
        prog.loop_depth = 0;
    }
    end_of_block();
    return 0;
}
