#include "screen/msg.h"

// Least body until the real one lands.
void status_flush() {}
