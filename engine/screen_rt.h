// What the engine core calls of the screen run time (screens, menus, field entry, display).
#pragma once

#include <cstddef>
#include <cstdint>

struct scr_window;

// The level's parameters as " %d) %s" items, cut with " ..." to the width.
void call_chain_text(char* out, int width);
// A one-character input in the window; the number of characters entered.
int win_input_char(scr_window* w, int row, int col, char* answer, const char* help);
// Runs a chain of a screen; 0 at its end, -1 when field entry was left, or another offset.
int run_accepts(uint32_t proc, uint32_t chain, int mode);
void set_screen_modes(uint32_t proc, int flags, uint32_t modes);
void display_screen(uint32_t proc, int flag);
void display_from(uint32_t proc, uint32_t chain);
void display_item(uint32_t proc, uint32_t item, int paint);
void do_message(uint32_t item, int mode);
void format_message_items(uint32_t item, char* buffer, size_t size);
uint32_t do_acknowledge(uint32_t op);
// The runners by kind: SCREEN, MENU, PROCEDURE.
int run_datagrid(uint32_t proc, int flags, uint32_t arg);
int run_menu(uint32_t proc);
int run_screen(uint32_t proc);

// What the run-time library calls of the screen run time (screen/runtime.h; engine_init
// installs them): the Quick Links table, the data grid's filters and its repositioning.
void close_quick_links();
int grid_filter_row();
void grid_reposition(scr_window* grid, int row);
