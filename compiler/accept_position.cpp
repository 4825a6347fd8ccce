// Screen positions of entries: the row and column of an @ with their range and window checks,
// and the checks a REVIEW screen makes of the rows of its DETAIL.
#include "compiler/accept_parts.h"
#include "compiler/stmt_state.h"
#include "foundation/keywords.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

using namespace entry_words;

namespace {

// A literal operand's value; false when the operand is an expression.
bool literal_of(const unsigned char* operand, long* value) {
    uint32_t v = get_be24(operand);
    if (v & NUM_CHAIN_BIT) return false;
    *value = static_cast<long>(v);
    return true;
}

// A literal coordinate from 1 to `high`; one kept as an expression needs version 7. 0, or -1.
int in_range(const unsigned char* place, double value, int high) {
    if (get_be24(place) & NUM_CHAIN_BIT) max_opt_ver(7);
    if (value < 1 || value > high) return syntax_error(3);
    return 0;
}

}  // namespace

int accept_read_row(unsigned char* place, bool window) {
    bool literal = false;
    double row = 0;
    if (num_operand_val(place, window ? -2 : 0, &literal, &row) != 0) return -1;
    // A row out of range is reported and the column still read.
    bool row_bad = literal && in_range(place, row, 255) != 0;
    long top = 0, bottom = 0;
    if (window && literal && !row_bad && cur_entry && literal_of(cur_entry + PROC_WIN_TOP, &top) && top != 0) {
        if (row < top || (literal_of(cur_entry + PROC_WIN_BOTTOM, &bottom) && row > bottom)) syntax_warning(3);
    }
    skip_word(KW_COMMA);
    double col = 0;
    if (num_operand_val(place + 3, window ? -2 : 0, &literal, &col) != 0) return -1;
    if (!literal) return row_bad ? -1 : 0;
    if (in_range(place + 3, col, 300) != 0) return -1;
    long left = 0, right = 0;
    bool grid_detail = in_data_grid() && section_marker == 1;
    if (window && cur_entry && literal_of(cur_entry + PROC_WIN_LEFT, &left) && left != 0) {
        if (!grid_detail && (col < left || (literal_of(cur_entry + PROC_WIN_RIGHT, &right) && col > right)))
            syntax_warning(3);
    } else if (col > 255) {
        return syntax_error(3);
    }
    return row_bad ? -1 : 0;
}

void accept_review_row(const unsigned char* place, bool flag) {
    if (!in_review() || section_marker != 1) return;
    long row = 0;
    if (!literal_of(place, &row)) {
        syntax_error(111);
        return;
    }
    long first = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_ROW));
    long lines = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_LINES));
    long entries = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_COUNT));
    if (first) {
        if (row >= first + lines && row < first + lines * entries) syntax_error(67);
        else if (!flag) syntax_error(142);
    } else {
        put_be16(cur_entry + PROC_REVIEW_ROW, static_cast<uint16_t>(row));
        if (!flag) syntax_error(142);
    }
    long col = 0, left = 0;
    if (literal_of(place + 3, &col) && !in_data_grid()) {
        bool at_left = literal_of(cur_entry + PROC_WIN_LEFT, &left) && col == left;
        if (at_left || col == 1) compile_warning("Currency indicator will be overwritten", nullptr);
    }
}
