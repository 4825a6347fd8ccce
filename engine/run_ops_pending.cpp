// Least body until the real one lands: there is no interpreter yet, so no chain runs.
#include "records/engine_services.h"

int run_ops(uint32_t) { return -1; }
