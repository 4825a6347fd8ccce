#include "foundation/signals.h"

// Least bodies; the deferral of signals is added with the alarm and signal services.
void sig_hold() {}
void sig_release() {}
