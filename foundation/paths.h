// Portable file names: variables ($NAME, $(NAME), ${NAME}) for directories, '/' between
// components, relative names completed with the program's current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The program's current directory (empty when none).
extern char current_dir[261];

// Set while a remote file server is in use: paths then name directories on the server and are
// kept as given.
extern bool srv_remote_mode;

// What the file server last reported of its directory (remote mode only).
extern int16_t srv_dir_value;
const char* srv_dir_text();

// Asks the file server for its directory; installed by the server client (null: no server).
extern int (*srv_getcwd_hook)(int16_t* value, char* text, int size);

// Expands variables, completes a relative result with current_dir and normalises it; at most
// size - 1 characters are written (the rest is dropped).
void expand_path_vars(const char* path, char* out, size_t size);

// Resolves "." and ".." components in place; every '/' or '\' is written as '/'.
void path_normalise(char* path);

// The last component of a path: the text after its last '/' or '\' (the whole path when it has none).
const char* path_last_part(const char* path);

// Every '/' becomes '\' (names handed to programs that expect that form).
void path_to_dos(char* path);

// Cuts the extension: the text from the last '.' after the last separator.
void path_strip_ext(char* path);

// path_strip_ext, then appends the extension (e.g. ".op6") when the result fits in size.
void path_set_ext(char* path, const char* ext, size_t size = 261);

// The entries of a directory list (';' or ':' between directories) in order, empty ones
// included ("a;" gives "a" and "").
std::vector<std::string> dir_list_entries(const std::string& list);

// Records current_dir: an absolute path (or any path in remote mode) as it is, the process's
// working directory for a relative one; empty or null clears it.
void set_cur_dir(const char* path);
// set_cur_dir with the process's working directory (current_dir is kept when it cannot be read).
void set_cur_dir_to_cwd();

// Clears the server directory state and, in remote mode, asks the server again.
void srv_getcwd();
