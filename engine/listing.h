// The statement listing of the debugger: one statement of a program compiled with -d turned back
// into a line of text ("main+3: set c = (a + b)"), with the statement's main expression rebuilt in
// infix form from its postfix chain; also the numbering of a procedure's statements and the moves
// of the display cursor by number.
#pragma once

#include <cstdint>

constexpr int LISTING_LINE_MAX = 511;  // characters of the listing line
constexpr int LISTING_TEXT_MAX = 255;  // characters of an expression text

// State shared with the debugger. display_cursor (interp.h) is the statement marker shown.
extern uint32_t displayed_proc;          // proc_entry of the displayed procedure, 0 = none
extern uint16_t displayed_number;        // the displayed statement's number, from 1
extern char listing_line[LISTING_LINE_MAX + 1];

// What list_statement has to tell the user besides the line, or null: "At end of procedure"
// (nothing listed) or "(end)" (the last statement is listed instead).
extern const char* listing_note;

enum list_result : int {
    LIST_DONE = 0,    // the statement is listed
    LIST_AT_END = 1,  // no marker follows the operation: nothing is listed
    LIST_PAST_END = 2,  // statement n does not exist: the last one is listed
};

// Builds listing_line for the statement whose marker is at or after the operation and moves
// display_cursor to it. n = 0 numbers that statement within the displayed procedure; n > 0 goes
// to statement n of the displayed procedure instead.
list_result list_statement(uint32_t op, int n);

// The text stack on which expressions are rendered: a 256-byte buffer of fragments that follow
// one another, the last fragment ending the text. The fragment start positions use the slots of
// the expression stack, which are free while the program is stopped.
// Empties the text stack: one empty fragment at the start of the buffer.
void text_reset();
// Renders an operation chain onto the text stack.
void expr_text(uint32_t chain);
// Appends to the top fragment, cutting what does not fit in 255 characters.
void text_append(const char* text);
// How text_combine joins: 0 call "text(right)", 1 prefix "(text right)", 2 binary
// "(left text right)", 3 subscript "text[right]", 4 list "left text right".
enum text_kind : int { TK_CALL = 0, TK_PREFIX = 1, TK_BINARY = 2, TK_SUBSCRIPT = 3, TK_LIST = 4 };
// Combines the top fragment (kinds 2 and 4: the two top fragments) with the text.
void text_combine(const char* text, int kind);
// Appends the value list of the CASE operation at op.
void case_values_text(uint32_t op);
