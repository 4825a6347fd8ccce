// Messages of the character-screen library: message boxes, the status line and the OK button
// that ends a displayed screen. In batch mode, or while an interrupt or time-out is in
// progress, a message becomes a status line (and so goes to the batch output).
#pragma once

#include <cstdint>

#include "screen/state.h"  // batch_mode

struct scr_window;

// Caption of every message box (at most 29 characters).
extern char app_title[30];
// The last status message (its first 99 characters).
extern char status_pending_text[100];
// 0 no status message; -1 one is shown; positive: it must be acknowledged at the next flush.
extern int16_t status_pending;

// Shows a formatted message (formatted into 2048 bytes; longer texts are cut).
int msg_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int msg_show(const char* text);
void msg_printf_flush(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Shows the message and settles it at once (status_flush).
void msg_show_flush(const char* text);

int status_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int status_show(const char* text);
// Settles the pending status message: 0, or -1 in batch mode and during an interrupt.
int status_flush();
void status_clear();

// Puts an OK button on the window and waits for it: 0, -1 (escape) or -5 (help).
int win_wait_ok(scr_window* window);

// Reserved id of the OK button of win_wait_ok.
constexpr uint32_t OK_BUTTON_ID = 0x7F0000F0;
