// Program structure: compiling one preprocessed source, the statement dispatcher and the
// prologue of executable statements, with the per-file compile state they keep.
#pragma once

#include <cstdint>

enum section_kind : int { SECTION_NONE = 0, SECTION_BEFORE = 1, SECTION_DETAIL = 2, SECTION_AFTER = 3 };

// Compile state of the current file.
struct program_state {
    uint32_t entry = 0;        // the proc_entry of the definition being compiled (or the scratch one)
    bool scratch = false;      // the entry is the scratch entry
    bool any_entry = false;    // a SCREEN, MENU, PROCEDURE or API definition exists
    int section = SECTION_NONE;
    int cond_depth = 0;        // statements inside IF, OPTION bodies, SELECT blocks and the like
    int loop_depth = 0;        // 1 in the DETAIL of a SCREEN or MENU, raised by the loops
    int extract_depth = 0;     // EXTRACT and SELECT loops
    bool no_path = false;      // the last statement never falls through
    bool report_used = false;  // a report statement was seen
    bool report_defined = false;  // a REPORT definition was seen
    uint32_t field_tail = 0;   // last field record of the global list
};
extern program_state prog;

// Empties the operation and data areas and the compiler's state for a new compile.
void reset_compile_state();
// Compiles the open source into the operation and data areas.
void compile_program();
// Dispatches on the current token: the statement compiler's result (negative after an error).
int compile_statement();
// The prologue of an executable statement (flag 1: may follow a statement that never falls
// through without a warning): 0, or -1 when no definition is open.
int begin_statement(int flag);
// Reads tokens up to a name or a statement keyword (which stays pending): 0x20000000 when it
// stopped at a statement keyword, else 0.
int skip_to_statement();
// The keyword of the statement being dispatched, as the source spells it.
const char* statement_keyword_text();
