// Screen positions (@ row, column) and colour pairs of the screen statements, and the checks of
// a position in the review area of a REVIEW screen.
#include <cmath>
#include <initializer_list>

#include "compiler/display.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

// An operand is three bytes: with NUM_CHAIN_BIT set it refers to a chain of operations computed at
// run time, otherwise the 24-bit number is the literal value itself.
bool literal_operand(const unsigned char* operand) { return !(get_be24(operand) & NUM_CHAIN_BIT); }

// The literal value of a window corner of the current block, 0 when none or an expression.
long window_corner(int pos) {
    // Zero doubles as "no bound", so callers skip the comparison for a corner that is absent or
    // computed.
    if (!cur_entry || !block_kind) return 0;
    const unsigned char* operand = cur_entry + pos;
    return literal_operand(operand) ? static_cast<long>(get_be24(operand)) : 0;
}

bool in_data_grid_detail() {
    return cur_entry && block_kind == PROC_KIND_SCREEN && section_marker == 1 &&
           (get_be16(cur_entry + PROC_FLAGS_B) & PROCB_DATA_GRID);
}

bool whole(double v) { return v == std::floor(v); }

// A literal colour must be 0 or a colour constant (bit 0x8000).
int colour(unsigned char* operand, bool* literal, double* value) {
    if (num_operand_val(operand, -1, literal, value) != 0) return -1;
    // 0 and 0x8001 pass, a plain 7 is refused. An expression passes unchecked because its value is
    // not known yet.
    if (*literal && *value != 0 && !(static_cast<long>(*value) & 0x8000)) return compile_error("Not a valid color", lex_text);
    return 0;
}

}  // namespace

// Reads a column into its operand and range-checks a literal: 1 to 300 at first, then either the
// window's own bounds or the limit of 255 that holds outside print mode. Column 280 is thus
// accepted in print mode and refused in screen mode.
int print_column(unsigned char* column, column_mode mode) {
    // Only a position checked against the window may be fractional, as its row may.
    bool fraction = mode == column_mode::screen_in_window;
    bool literal = false;
    double value = 0;
    if (num_operand_val(column, fraction ? -2 : -1, &literal, &value) != 0) return -1;
    // An expression has no value at compile time, so none of the range checks below can apply to
    // it.
    if (!literal) return 0;
    if (value < 1 || value > 300) return syntax_error(3);
    if (fraction && !whole(value)) max_opt_ver(7);
    // Against a window with a literal left column only the window is checked (not in the
    // DETAIL of a DATA-GRID screen, whose columns scroll).
    if (mode == column_mode::screen_in_window) {
        long left = window_corner(PROC_WIN_LEFT);
        if (left) {
            long right = window_corner(PROC_WIN_RIGHT);
            // Leaving the window is only a warning, and the return below bypasses the 255 limit.
            // With left 10 and right 60, column 70 warns and still compiles. A right corner of 0
            // sets no upper bound.
            if (!in_data_grid_detail() && (value < left || (right && value > right))) syntax_warning(3);
            return 0;
        }
    }
    if (mode != column_mode::print_column && value > 255) return syntax_error(3);
    return 0;
}

// Reads the row, then the column through print_column, whose result becomes the result of the
// whole position once the row is good.
int read_row(unsigned char* row, unsigned char* column, bool window_checks) {
    bool literal = false;
    double value = 0;
    int failed = num_operand_val(row, window_checks ? -2 : -1, &literal, &value);
    if (failed == 0 && literal) {
        // Without window checks -4 gives error 10, while 0 and 300 give error 3; with them all
        // three give error 3.
        if (!window_checks && value < 0) failed = syntax_error(10);
        else if (value < 1 || value > 255) failed = syntax_error(3);
    }
    if (failed) {
        // The column is still read unless the row's clause was skipped.
        int32_t t = gettok();
        lex_flags |= LEX_PUSHBACK;
        // A clause or statement keyword here means the column is already gone, and reading on
        // would take the next clause for a column.
        if (t == TOK_EOF || ((t & (KWC_CLAUSE | KWC_STATEMENT)) && t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER))
            return -1;
        // The result is dropped because the row has failed already; the call uses up the column
        // and reports its own errors.
        print_column(column, window_checks ? column_mode::screen_in_window : column_mode::screen);
        return -1;
    }
    if (literal) {
        if (!whole(value)) max_opt_ver(7);
        if (window_checks) {
            long top = window_corner(PROC_WIN_TOP);
            if (top) {
                long bottom = window_corner(PROC_WIN_BOTTOM);
                // As for columns, a row outside the window only warns: with top 5 and bottom 10,
                // row 12 gets warning 3.
                if (value < top || (bottom && value > bottom)) syntax_warning(3);
            }
        }
    }
    return print_column(column, window_checks ? column_mode::screen_in_window : column_mode::screen);
}

// Parses an optional ARE, the foreground and, after ON, either a key word or a background. The
// optional outputs are reset first, so an early return leaves "no background" and -1 behind.
int read_colours(unsigned char* foreground, unsigned char* background, bool same_allowed, bool* background_given,
                 int* key_word) {
    if (background_given) *background_given = false;
    if (key_word) *key_word = -1;
    if (!is_keyword(gettok(), KW_ARE)) lex_flags |= LEX_PUSHBACK;
    bool fg_literal = false, bg_literal = false;
    double fg = 0, bg = 0;
    if (colour(foreground, &fg_literal, &fg) != 0) return -1;
    if (!is_keyword(gettok(), KW_ON)) {
        lex_flags |= LEX_PUSHBACK;
        return 0;
    }
    // Key words are tried before a colour, and only for callers that ask for them. A match leaves
    // the background untouched and background_given false.
    if (key_word) {
        int32_t t = gettok();
        for (int word : {KW_DOWN_ARROW, KW_ERROR, KW_HELP_KEY, KW_INDEX, KW_LEFT_ARROW, KW_RIGHT_ARROW, KW_UP_ARROW})
            if (is_keyword(t, word)) {
                *key_word = word;
                return 0;
            }
        lex_flags |= LEX_PUSHBACK;
    }
    if (!background) {
        compile_error("Background color not allowed", lex_text);
        return skip_statement();
    }
    if (colour(background, &bg_literal, &bg) != 0) return -1;
    if (background_given) *background_given = true;
    // Only two literals can be compared; a pair with an expression in it passes.
    if (!same_allowed && fg_literal && bg_literal && fg == bg)
        return compile_error("Foreground/Background colors are the same", lex_text);
    return 0;
}

void check_review_row(const unsigned char* row, const unsigned char* column, bool entry_start) {
    if (!cur_entry || block_kind != PROC_KIND_SCREEN || section_marker != 1) return;
    uint16_t flags = static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_B));
    if (!(flags & PROCB_REVIEW)) return;
    if (!literal_operand(row)) {
        syntax_error(111);
        return;
    }
    // The row must be literal because it is compared with, or stored as, the first row of the
    // review area.
    long r = static_cast<long>(get_be24(row));
    long first = get_be16(cur_entry + PROC_REVIEW_ROW);
    if (first) {
        long lines = get_be16(cur_entry + PROC_REVIEW_LINES);
        long entries = get_be16(cur_entry + PROC_REVIEW_COUNT);
        // With first row 5, 2 lines and 4 entries, rows 5 and 6 belong to the first entry, rows 7
        // to 12 are taken by the repeats and give error 67, and row 13 is free of it.
        if (r >= first + lines && r < first + lines * entries) syntax_error(67);
        else if (!entry_start) syntax_error(142);
    } else {
        // A stored 0 means no row was recorded yet, so the first position checked fixes where the
        // review area begins.
        put_be16(cur_entry + PROC_REVIEW_ROW, static_cast<uint16_t>(r));
        if (!entry_start) syntax_error(142);
    }
    if (!(flags & PROCB_DATA_GRID) && literal_operand(column)) {
        long c = static_cast<long>(get_be24(column));
        if (c == 1 || c == window_corner(PROC_WIN_LEFT)) compile_warning("Currency indicator will be overwritten", nullptr);
    }
}
