// Fixed points where the drivers and the audit log report file changes. The shipped hooks do
// nothing and return 0; callers call them only while the process holds a ".tvx_db" symbol-file
// record that is not marked for removal.
#pragma once

// Whether the process holds a ".tvx_db" symbol-file record not marked for removal: the drivers
// call the file hooks only then.
int file_hooks_active();

int file_hook_opened(int fd, const char* path, int letter);  // audit log opened (letter 'T')
int file_hook_closed(int fd, int letter);                    // audit log closed
int file_hook_created(int fd, const char* path);             // an open created the file
int file_hook_written(int fd, long offset, int length, const void* record);    // record appended
int file_hook_removed(const char* path);                     // file erased
int file_hook_rewritten(int fd, long offset, int length, const void* record);  // rewritten in place
