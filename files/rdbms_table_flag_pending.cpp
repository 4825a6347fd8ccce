// Least body until the real one lands: no table slot is in use.
#include "records/neighbours_pending.h"

int rdbms_table_flag(int) { return -1; }
