// A formatter's message: on standard output in batch mode, else in a message box.
#pragma once

void fmt_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
