// Least body until the real one lands: the engine settings and screen run-time state that
// the object layer reads.
#include "records/engine_services.h"

const char* stmt_name = nullptr;
int opt_no_index_check = 0;
entry_field_state entry_field;
