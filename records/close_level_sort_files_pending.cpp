// Least body until the real one lands: no SELECT has a sort file yet.
#include "records/neighbours_pending.h"

void close_level_sort_files() {}
