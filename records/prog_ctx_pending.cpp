// Least body until the real one lands: one level, current from the start.
#include "records/prog_ctx_pending.h"

static prog_ctx default_level;
prog_ctx* first_level = &default_level;
prog_ctx* current_level = &default_level;
