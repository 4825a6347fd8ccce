/*
 * Gives the six reporting hooks stateless bodies: the arguments go unread and each call just
 * returns 0.
 */
#include "foundation/file_hooks.h"

int file_hook_opened(int, const char*, int) { return 0; }
int file_hook_closed(int, int) { return 0; }
int file_hook_created(int, const char*) { return 0; }
int file_hook_written(int, long, int, const void*) { return 0; }
int file_hook_removed(const char*) { return 0; }
int file_hook_rewritten(int, long, int, const void*) { return 0; }
