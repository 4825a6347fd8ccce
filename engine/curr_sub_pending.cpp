// Least body until the real one lands: the current-subscript state of field addressing.
#include "records/stmt_services.h"

int32_t curr_sub = 0;
