// Least body until the real one lands: no status line to show the text on.
#include "screen/msg.h"

void status_show(const char*) {}
void status_clear() {}
