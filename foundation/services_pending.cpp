// Least bodies until the real ones land with the signal services, the small run-time
// services and the shell's keyboard macros.
#include "foundation/services_pending.h"

static int ready = 1;
void sig_clear_ready() { ready = 0; }
void sig_set_ready() { ready = 1; }
int sig_ready() { return ready; }

void after_child_hook() {}

int macro_capturing = 0;
int macro_count = 0;
int macro_play_key(int) { return 0; }
void macro_capture_key(int) {}
