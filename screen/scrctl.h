// Screen control operations and system services: the terminal hooks (empty in the windowed
// build; they are where a character-terminal build would leave and restore the terminal's
// screen mode), the main window's titles, panes, bars and busy window, the colour picker,
// metrics, the caret, help files, pictures, registry values named by path, function-key masks,
// grid sort marks and saved views, unique file names, byte-range locks and the beep.
#pragma once

#include <cstdint>

struct scr_window;
struct scr_object;

// Terminal hooks.
void scr_suspend();
void scr_resume(int redraw);
void scr_update();
void win_refresh(scr_window* window);
void scr_refresh();
void scr_hook_shell(int unused);
void scr_hook_exec_fail(int unused);
int scr_stub_zero();
int scr_stub_zero2();
void scr_stub_void();
// Line input of a character terminal, which the windowed build does not support: copies at most
// 199 characters of the text (trailing blanks cut) and returns -1.
int win_input_line(scr_window* window, int row, int col, char* text, int length);

// The default beep, except in batch mode or while the quiet flag is set.
void scr_beep();
// Bit n-1 lets function key Fn reach the program as 0x8000 + n.
void win_set_fkeys(scr_window* window, uint32_t mask);

// The main window.
void scr_set_menu_title(const char* text);
void scr_set_prog_title(const char* text, int marker);
void scr_open_doc(const char* path, int flag);
void scr_hook_int(int value);
// An empty or null name means the default title; the first 29 characters are kept.
int scr_set_app_title(const char* name);
void scr_set_frame_text(const char* text);
void scr_set_pane1(const char* text);
void scr_set_pane2(const char* text);
// The status-bar pane texts as last set (29 characters each).
extern char scr_pane1_text[30];
extern char scr_pane2_text[30];
// 0 closes the busy window; 1 "Sorting...", 3 "Filtering...", others "Processing...".
void scr_busy(int kind);
// Set by the busy window's Cancel button; cleared whenever a busy window opens.
extern int busy_cancelled;
void scr_frame_mode(int full);
void scr_show_statusbar(int show);
void scr_show_toolbar(int show);
// The colour picker from a colour word (bit 15: a colour is given); the chosen colour, or the
// given one when the picker is cancelled.
int scr_choose_colour(int colour);
// 1 cell width, 2 cell height, 3 screen width, 4 screen height in pixels, 5 and 6 the main
// window's client width and height; other numbers 0.
int scr_metric(int what);
// The manual or help file by name (nothing in batch mode).
void scr_help(const char* name, int context);
// Opens a user manual or another help file, in batch mode as well: an empty name means the
// default manual; a name without extension gets ".chm".
void help_open_manual(const char* name, int context);
void* scr_load_picture(const char* name);
void scr_release_picture(void* picture);

// The caret (nothing in batch mode). A null window to win_caret_off destroys the caret
// wherever it is.
void win_caret_on(scr_window* window);
void win_caret_off(scr_window* window);
void win_caret_move(scr_window* window, int row, int col);

// Objects and views.
// The text shown by an entry field, text or push button (at most length - 1 characters and a
// NUL); its length. Other kinds and batch mode: an empty text and 0.
int sobj_get_text(scr_object* object, char* buffer, int length);
void sobj_set_sort_mark(scr_object* grid_column, int value);
void win_load_initial_view(scr_window* window);
void win_gui_text(scr_window* window, char* buffer, int length);

// Registry values named by path (/HKEY_root/key/.../value).
int scr_reg_get(const char* path, char* buffer, int length);
int scr_reg_put(const char* path, const char* text);
int scr_reg_delete(const char* path);

// Files.
int file_exists(const char* path);
// A new path in the directory with an 8-character name (and the suffix when given), in memory
// the caller frees with free(); null when memory is exhausted. With skip the counter moves on
// by 200 first.
char* tmp_unique_path(const char* directory, const char* suffix, int skip);
// Locks (lock non-zero, without waiting) or unlocks count bytes at the offset (whence as for
// lseek): 0, or -1 with errno.
int lock_region(int fd, long offset, long count, int whence, int lock);

// Forgets the titles, panes and counters (re-initialisation; tests).
void scrctl_reset_state();
