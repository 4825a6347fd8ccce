// MESSAGE, ABORT and ACKNOWLEDGE: the text of message items, the message box or status line,
// and the acknowledgement window for a run of ACKNOWLEDGE statements.
#pragma once

#include <cstddef>
#include <cstdint>

struct scr_window;

// Joins the texts of the items from `item` on into the buffer: at most size - 1 characters,
// NUL-terminated, no separator between items.
void format_message_items(uint32_t item, char* buffer, size_t size);
// MESSAGE: a message box when box is non-zero, else the status line.
void do_message(uint32_t item, int box);
// ACKNOWLEDGE at op: the last ACKNOWLEDGE statement its window took (op itself when nothing was
// shown); the interpreter goes on after it.
uint32_t do_acknowledge(uint32_t op);

// Number of wrong answers after which the acknowledgement window closes all the same.
constexpr int ACK_MAX_ANSWERS = 20;
