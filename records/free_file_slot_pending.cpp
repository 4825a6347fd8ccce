// Least body until the real one lands: nothing can be closed.
#include "records/free_file_slot_pending.h"

uint32_t io_use_clock = 0;

int free_file_slot(int, int) { return 0; }
