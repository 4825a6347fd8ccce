// Messages of the character-screen library.
#pragma once

// Shows a formatted message: on the status line, or in batch mode in the batch output.
int msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
