// Messages of the character-screen library.
#pragma once

// Shows a formatted message: on the status line, or in batch mode in the batch output.
int msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Non-zero when the program runs in batch mode (no user at a screen).
extern int batch_mode;

// Settles the status line: a pending message is acknowledged.
void status_flush();
