// Compile state that the statement compilers share: the block being compiled and the helpers
// that compile statement bodies and expressions.
#pragma once

#include <cstdint>

#include "frontend/lexer.h"

// The block (SCREEN, MENU, PROCEDURE, API) being compiled.
extern unsigned char* cur_entry;      // its proc_entry, null before the first block
extern int block_kind;                // PROC_KIND_*, 0 outside a block
extern int section_marker;            // 0 BEFORE, -1 AFTER, 1 DETAIL
extern bool in_block_detail;          // the DETAIL of a SCREEN or MENU is being compiled
extern uint16_t block_mode_flags;     // compile-time mode flags of the block
extern int menu_option_count;         // OPTION statements of the MENU
extern bool menu_has_bitmap;          // one of them has a bitmap
extern uint32_t last_accept;          // the screen's last ACCEPT-like operation, 0 when none

// Resets the block state at the start of a source file (the depth counters and the "no path"
// flag are the dispatcher's, in `prog`).
void reset_stmt_state();

// Compiles statements until END, a block keyword, the end of the source or one of `stops`
// (keyword token numbers, 0-terminated) is the current token; that token is left pending and
// its full code returned.
int32_t compile_body(const int* stops);
// True when the token code is one of the 0-terminated token numbers.
bool token_in(int32_t code, const int* stops);

// A value expression in its own nesting level; the chain offset, 0 after an error (reported).
// With `alpha_required` a numeric expression is syntax error 51.
uint32_t value_chain(bool alpha_required);
// Ends a construct at END or its own end word (else the error `missing`), then its statement
// marker, the keyword `marker`.
void end_construct(int end_word, const char* missing, const char* marker);

// A value expression in its own nesting level for a clause that takes a text: 1 with its chain,
// 0 for a number (syntax error 8), -1 when it could not be read (reported).
int text_expression(uint32_t& chain);
// A condition in its own nesting level; the chain offset, 0 after an error.
uint32_t cond_chain();

// Consumes the pending statement keyword: the next gettok reads a new token.
inline void consume_keyword() { lex_flags = 0; }
