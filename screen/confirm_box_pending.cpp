// Least body until the real one lands: no user to ask, so nothing is confirmed.
#include "screen/popup.h"

int confirm_box(const char*, const char*) { return 0; }
