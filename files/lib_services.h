// Routines of the foundation and screen libraries that the drivers and the file-server client
// call. Declared here until those libraries publish headers of their own.
#pragma once

// Storage size in bytes of a size word (text: the size word itself).
int fld_size_bytes(int size_word);

// A temporary file name of the kind (0: no file has it yet; a letter: the first name made)
// into buffer (size characters at most; 0 or below: any length). 0, or -1 without memory.
int temp_name(char* buffer, int size, int kind);

// The user name for a remote file server, lower case, in a static buffer.
const char* srv_user_name();

// Resolves the install root into root_dir (ending in '/').
void install_root();
extern char root_dir[261];

// Waits the seconds while window messages are processed; 0, or -28 when overtaken by a nested wait.
int gui_wait_seconds(int seconds);

// File hooks: points where the drivers report file changes; the shipped hooks do nothing.
int file_hook_created(int fd, const char* path);
int file_hook_written(int fd, long offset, int length, const void* record);
int file_hook_removed(const char* path);
int file_hook_rewritten(int fd, long offset, int length, const void* record);
// Whether the process holds a ".tvx_db" symbol-file record not marked for removal (the
// drivers call the file hooks only then).
int file_hooks_active();
