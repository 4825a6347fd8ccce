// Least body until the real one lands: the engine settings that the object layer reads.
#include "records/engine_services.h"

const char* stmt_name = nullptr;
int opt_no_index_check = 0;
