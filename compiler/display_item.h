// One item of a DISPLAY or PRINT statement: its value, clauses and record, and the state the
// statement keeps across its items.
#pragma once

#include <cstdint>

#include "format/op_layout.h"

struct display_statement {
    bool print = false;          // PRINT (else DISPLAY)
    uint32_t report = 0;         // ON report
    bool report_given = false;
    uint32_t section = 0;        // SECTION chain
    bool section_given = false;
    bool no_new_line = false;    // NO-NEW-LINE
    long column = 0;             // the current column: the last literal column plus the widths since
    long max_row = 0;            // the largest row the items reached
    long max_column = 0;         // the largest column end
    bool any_row = false;        // an item had a row position
};

struct display_item {
    unsigned char d[DPI_PRINT_SIZE] = {};
    bool has_row = false;
    bool no_title = false;  // NO-TITLE: no automatic title
};

// Compiles one item (its value is next) into `item`: 0, or -1 when the statement was skipped.
int compile_item(display_statement& st, display_item& item);
// The record of a compiled item in the operation area: its offset.
uint32_t store_item(const display_statement& st, const display_item& item);
