// Services of the shared library, the screen library, the dictionary layer and the language
// files that the compiler calls, declared here until their own headers land.
#pragma once

#include <cstdint>

// --- Run-time foundation ---
// Starts the program named by argv[0] (PATH search) and waits: its exit status, or -1 with
// "Can't execute '%s'" shown when it cannot be started.
int run_program_wait_checked(char* const argv[]);
// The system's release text: "@(#) TALVEX-4GL Release 6.5 ...".
extern const char tvx_release_text[];
// Closes the database session and disconnects from file servers.
void io_shutdown();

// --- Character screen library ---
struct scr_window;
void scr_open();
void scr_close();
int scr_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void scr_clear();
void screen_size(int* rows, int* columns);
scr_window* win_create(scr_window* parent, int flags, int rows, int columns, int row, int column);
int win_set_title(scr_window* w, const char* title);
void win_clear(scr_window* w);
void win_move(scr_window* w, int row, int column);
int win_print(scr_window* w, int attributes, int row, int column, const char* text);
int win_print_ex(scr_window* w, int attributes, int row, int column, const char* text, int length, int colours);
void win_box_i(scr_window* w, int mode, int row, int column, int height, int width);
void win_clear_area_i(scr_window* w, int row, int column, int height, int width, int mode);
void win_refresh(scr_window* w);
int win_wait_ok(scr_window* w);
void msg_printf_flush(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int status_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// --- Dictionary layer ---
int srv_connect(const char* name);
// Opens the named dictionary (null: the default dictionaries of the environment).
int open_dictionaries(const char* name, int mode);
void close_dictionaries();
// The open dictionaries in order: their number, path and version texts.
int dict_count();
const char* dict_path(int n);
const char* dict_version(int n);
// The program tables (26-byte dict_prog_rel, 6-byte dict_prog_obj records).
int dict_prog_rel_read(int dict, unsigned char* rec, int key);
int dict_prog_rel_start(int dict, unsigned char* rec, int key);
int dict_prog_rel_next(int dict, unsigned char* rec);
int dict_prog_rel_write(int dict, unsigned char* rec, int key);
int dict_prog_obj_read(int dict, unsigned char* rec, int key);
int dict_prog_obj_start(int dict, unsigned char* rec, int key);
int dict_prog_obj_next(int dict, unsigned char* rec);
int dict_prog_obj_write(int dict, unsigned char* rec);
int dict_prog_obj_rewrite(int dict, unsigned char* rec);
int dict_prog_obj_delete(int dict, unsigned char* rec);
// The text of a file-layer error number.
const char* file_error_report(int error);

// --- Language files ---
int open_lang_files();
void close_lang_files();
void add_lang_program(const char* system_name, const char* source_name);
