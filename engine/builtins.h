// The built-in function dispatcher over the table of built-in codes (format/builtin_codes.h),
// and the temporary text arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/builtin_codes.h"

struct prog_ctx;
struct scr_window;

// The engine has a run-time body for the code: a code of the table that is not one of those the
// compiler resolves itself (the aggregates, char, col_no, row_no).
bool bi_has_body(int code);

// Runs built-in code with argc values on the expression stack; the result replaces them.
void bi_dispatch(int code, int argc);
// The built-ins of one family: consume argc arguments, leave one result.
using bi_fn = void (*)(int code, int argc);
// The function that serves a code, or null while its family is not built (the call then ends
// the program).
bi_fn bi_family(int code);
// The routine bi_dispatch calls for the code; null: none (it ends the program or gives 0 or "").
bi_fn bi_routine(int code);
// A built-in of no arguments that gives a whole number: its value, as its routine puts it on the
// expression stack; null for every other code.
using bi_whole_fn = int64_t (*)();
bi_whole_fn bi_whole(int code);

// Replaces the argc arguments by a neutral result of the code's declared type (0 or "").
void bi_neutral_result(int code, int argc);

// Temporary texts: valid until tmp_reset, which the screen loops call after each chain.
char* tmp_alloc(size_t length);
// Bytes taken since the last reset.
extern size_t tmp_served;
void tmp_release();
// Nothing taken since the last reset leaves nothing to give back (the loops reset after every
// pass): only then is the arena released.
inline void tmp_reset() {
    if (tmp_served) tmp_release();
}
// Bytes served since the last reset (for tests).
size_t tmp_in_use();

// What the built-ins read of the screen run time, which keeps it current as its screens run:
// the current screen state (no screen: null desc), the escape indicator of field entry and the
// indicator that an input loop waits for a key.
struct screen_state_view {
    const unsigned char* desc = nullptr;  // proc_entry of the current screen
    scr_window* window = nullptr;         // its window
    uint32_t mode = 0;                    // mode_desc offset of its current mode; 0 none
    int16_t search = 0;                   // set while the screen searches
    uint16_t review_line = 0;             // current review line
    int32_t review_scroll = 0;            // review scroll count
};
extern screen_state_view screen_state;
extern int16_t escape_indicator;
extern uint8_t waiting_indicator;

// A report's run-time state as the built-ins read it.
struct bi_report_info {
    const char* spool_path = nullptr;   // the spool file's path
    const char* second_name = nullptr;  // shown instead when flags have BI_REPORT_SECOND_NAME
    uint16_t page = 0, line = 0;        // current page and line numbers
    uint16_t flags = 0;                 // BI_REPORT_NOT_XML, BI_REPORT_SECOND_NAME
};
enum : uint16_t { BI_REPORT_NOT_XML = 0x0001, BI_REPORT_SECOND_NAME = 0x1000 };
// Installed by the report writer: fills info from the state held in a level's report slot and
// answers true. Null (no report writer): no report has a state.
extern bool (*bi_report_state)(const void* slot, bi_report_info* info);

// A field given to a built-in itself (size_of, occurrence, smallest_increment, max_value,
// min_value, sum_array) by a program whose fields are not in an operations table (the query
// runner): its size word, bytes of one occurrence, type letter, occurrences and the data of its
// first occurrence.
struct bi_field_ref {
    uint16_t size = 0;
    uint16_t storage = 0;
    uint16_t type = 0;
    uint16_t occurs = 0;
    unsigned char* address = nullptr;
};
// Installed by such a program: fills ref from the reference in the expression-stack slot and
// answers true. Null: references are fields and columns of the operations table.
extern bool (*bi_given_field)(int slot, bi_field_ref* ref);

// Frees what the built-ins keep for a program level that ends: its directory search and its
// copy of the environment (the environment at its start becomes the process's again).
void bi_level_release(prog_ctx* level);
