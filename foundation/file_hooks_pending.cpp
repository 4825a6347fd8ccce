// Least body until the real one lands: the shipped hooks do nothing, and no symbol-file
// record is ever held.
#include "files/lib_services.h"

int file_hook_created(int, const char*) { return 0; }
int file_hook_written(int, long, int, const void*) { return 0; }
int file_hook_removed(const char*) { return 0; }
int file_hook_rewritten(int, long, int, const void*) { return 0; }
int file_hooks_active() { return 0; }
