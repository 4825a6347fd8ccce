// Least body until the real one lands: a program without ON ERROR lists accepts every status.
#include "records/stmt_services.h"

int on_error_match(uint32_t) { return 1; }
