// The compilation summary of window mode (-s) and the opcode counts of -x 99.
#include <cstdarg>
#include <cstdio>

#include "compiler/driver.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/window.h"
#include "format/bigendian.h"
#include "foundation/memory.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"
#include "screen/msg.h"

namespace {

// Prints the closing summary of a compilation in the compiler window and, separately, dumps the op
// code counts to a text file. compile_summary takes its totals from the header at the start of the
// operation area and from the lexer and diagnostic counters. Its rows go through line, which
// formats them for window_line. Both compile_window and diag_window must be set, otherwise it
// prints nothing.
void line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void line(const char* fmt, ...) {
    char text[256];
    TVX_FORMAT_ARGS(text, fmt);
    window_line(text);
}

}  // namespace

void compile_summary(long seconds) {
    if (!compile_window || !diag_window) return;
    // With the last row at 22, a diag_row of 9 or more makes the user confirm the page before its
    // diagnostics are cleared.
    if (DIAG_LAST_ROW - diag_row < 14) {
        diag_window->wait_ok();
        diag_window->clear_rows(DIAG_FIRST_ROW, DIAG_LAST_ROW);
        diag_row = DIAG_FIRST_ROW;
    }
    const unsigned char* hdr = op_area();
    line("COMPILATION SUMMARY");
    line("%s", "");
    if (diag_errors) line("Errors found = %d", diag_errors);
    else if (copts.test_only) line("No errors found - test compile only");
    else line("No errors found");
    // Offsets count from the start of the area, and 0 means there is no entry procedure.
    if (uint32_t entry = get_be24(hdr + OPH_ENTRY)) {
        uint32_t name = get_be24(hdr + entry + PROC_NAME);
        line("Initial screen = \"%s\"", name ? reinterpret_cast<const char*>(hdr + name) : "");
    }
    // Also keeps the division below from meeting a zero.
    if (seconds < 2) seconds = 1;
    line("Elapsed time = %ld seconds", seconds);
    // Counted in tenths, as 60 seconds times 10: 1500 lines in 7 seconds give 128571, printed as
    // 12857.1.
    long per_minute = lex_lines() * 600 / seconds;
    line("Average lines processed per minute = %ld.%ld", per_minute / 10, per_minute % 10);
    if (opt_version != 3) line("Operations table version = 6.%d (base version = 6.%d)", opt_version, 3);
    else line("Operations table version = 6.%d", opt_version);
    line("TOTAL:");
    line("Fields = %u", static_cast<unsigned>(get_be16(hdr + OPH_FIELD_COUNT)));
    line("Objects = %u", static_cast<unsigned>(get_be16(hdr + OPH_OBJECT_COUNT)));
    line("Screens = %u", static_cast<unsigned>(get_be16(hdr + OPH_SCREEN_COUNT)));
    line("Source Lines = %d", static_cast<int>(lex_lines()));
    line("Source Words = %d", static_cast<int>(lex_words()));
    if (!diag_errors) {
        line("SIZES:");
        line("Operations Table = %ld", table_bytes_written);
        line("Data = %ld", static_cast<long>(data_break() - data_area()));
    }
}

void write_op_counts() {
    FILE* f = std::fopen("tvxcompile.out", "w");
    if (!f) {
        msg_printf("Count not create tvxcompile.out");
        return;
    }
    for (int op = 0; op < 255; ++op)
        if (op_counts[op]) std::fprintf(f, "op=%d, cnt=%d\n", op, static_cast<int>(op_counts[op]));
    std::fclose(f);
}
