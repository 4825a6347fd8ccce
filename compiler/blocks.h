// SCREEN, MENU, PROCEDURE and API blocks: the entry record, its heading clauses, its BEFORE,
// DETAIL and AFTER sections and the checks at its end.
#pragma once

#include <cstdint>

// The whole block after its keyword (SCREEN, MENU, PROCEDURE, PROC or API), which is `keyword`.
int compile_screen(int32_t keyword);
// The entry of that name, made when missing; `defining` for a block definition, else a reference.
uint32_t find_proc(const char* name, bool defining);
// True when the entry list holds the name.
bool is_known_proc(const char* name);
// Gives entry `e` another name (the list keeps its place).
void rename_proc(uint32_t e, const char* name);
// A new table: the list's index beside it is made again from the table.
void reset_proc_list();
// The name and the kind (PROC_KIND_MASK of its flags, 0 when only referred to) of entry `e`.
const char* proc_entry_name(uint32_t e);
int proc_entry_kind(uint32_t e);
// Compiles one section's statements up to the next section word or the block's end; returns the
// first operation of its chain.
uint32_t compile_section(int32_t section_keyword, int end_keyword);
// Start of a block: unless `keep`, forgets the last ACCEPT and the outermost chain state.
void reset_accept_state(bool keep);
