// Least body until the real one lands: no windows to pump, so the wait returns at once.
#include "files/lib_services.h"

int gui_wait_seconds(int) { return 0; }
