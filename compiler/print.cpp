// PRINT: values written into a report, one operation and item record per value. The items of a
// statement share its report and section; how far they reach is checked against the report, or
// kept in a report not yet defined for its definition to check.
#include <vector>

#include "compiler/display_item.h"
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
#include "frontend/lexer.h"

namespace {

bool literal_operand(const unsigned char* operand) { return !(get_be24(operand) & NUM_CHAIN_BIT); }

// Raises a numeric operand holding a literal to at least `value`.
void raise_to(unsigned char* operand, long value) {
    if (literal_operand(operand) && static_cast<long>(get_be24(operand)) < value)
        put_be24(operand, static_cast<uint32_t>(value));
}

// The report bounds of the statement's items.
void check_bounds(const display_statement& st, bool last_has_row) {
    if (!st.report) {
        if (last_has_row) syntax_error(126);
        return;
    }
    unsigned char* r = op_addr(st.report);
    uint16_t flags = static_cast<uint16_t>(get_be16(r + REP_FLAGS));
    if (flags & REPF_UNDEFINED) {
        if (st.any_row) raise_to(r + REP_LENGTH, st.max_row);
        raise_to(r + REP_WIDTH, st.max_column);
        return;
    }
    if (st.any_row && !(flags & REPF_FULL_PAGE)) syntax_error(126);
    // A LENGTH or WIDTH of 0 (not given, or no limit) bounds nothing.
    const unsigned char* length = r + REP_LENGTH;
    const unsigned char* width = r + REP_WIDTH;
    long length_value = literal_operand(length) ? static_cast<long>(get_be24(length)) : 0;
    long width_value = literal_operand(width) ? static_cast<long>(get_be24(width)) : 0;
    if (length_value && length_value < st.max_row) syntax_warning(124);
    else if (width_value && width_value < st.max_column) syntax_warning(124);
}

}  // namespace

int compile_print(int32_t keyword) {
    prog.report_used = true;
    int32_t t = gettok();
    if (is_keyword(t, KW_BOX) || is_keyword(t, KW_BITMAP)) {
        if (is_keyword(t, KW_BOX)) consume_keyword();
        compile_warning("Statement not implemented", lex_text);
        return skip_statement();
    }
    lex_flags |= LEX_PUSHBACK;

    display_statement st;
    st.print = true;
    std::vector<uint32_t> ops;
    uint32_t last_item = 0;
    bool last_has_row = false;
    for (;;) {
        t = gettok();
        if (at_statement_end(t)) {
            lex_flags |= LEX_PUSHBACK;
            break;
        }
        if (st.report_given || st.section_given) {
            compile_error("No further expressions can be printed", lex_text);
            return skip_statement();
        }
        lex_flags |= LEX_PUSHBACK;
        display_item item;
        if (compile_item(st, item) != 0) return -1;
        put_debug_op(keyword);
        uint32_t op = op_offset(genop(OP_PRINT_LAYOUT));
        last_item = store_item(st, item);
        put_be24(op_addr(op) + OPR_A, last_item);
        last_has_row = item.has_row;
        ops.push_back(op);
    }
    if (ops.empty()) return 0;
    if (!st.no_new_line) {
        unsigned char* a = op_addr(last_item) + DPI_ATTR;
        put_be16(a, static_cast<uint16_t>(get_be16(a) | DPA_END_OF_LINE));
    }
    if (st.report) {
        for (uint32_t op : ops) put_be24(op_addr(op) + OPR_B, st.report);
    }
    if (st.section) {
        // From the first PRINT operation on, the statement's operations are its items and markers.
        for (uint32_t op = ops.front(); op; op = get_be24(op_addr(op) + OPR_NEXT)) {
            int code = op_addr(op)[OPR_OPCODE];
            if (code == OP_PRINT_LAYOUT) {
                unsigned char* item = op_addr(get_be24(op_addr(op) + OPR_A));
                if (!(get_be16(item + DPI_ATTR) & DPA_EXTENDED)) {
                    compile_error("Internal error (1) for PRINT SECTION", nullptr);
                    break;
                }
                put_be24(item + DPI_SECTION, st.section);
            } else if (code != OP_STATEMENT) {
                compile_error("Internal error (2) for PRINT SECTION", nullptr);
                break;
            }
            if (op == ops.back()) break;
        }
    }
    check_bounds(st, last_has_row);
    return 0;
}
