// Messages of the character-screen library.
#pragma once

#include <cstdint>

// Shows a formatted message: on the status line, or in batch mode in the batch output.
int msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Non-zero when the program runs in batch mode (no user at a screen).
extern int batch_mode;

// Settles the status line: a pending message is acknowledged.
void status_flush();

// Shows the text on the status line and keeps it as the pending status message.
void status_show(const char* text);
// Empties the status line and forgets the pending message.
void status_clear();

// Asks a yes/no question in a box with the title: 1 when the user confirms, else 0.
int confirm_box(const char* title, const char* text);

// 0 normal; -1 an interrupt was requested; 1 the input time-out expired.
extern int16_t interrupt_state;
