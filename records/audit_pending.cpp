// Least body until the real one lands: no object is audited yet.
#include "records/neighbours_pending.h"

void audit_get(const unsigned char*, const void*) {}
void audit_log(const unsigned char*, const void*, int) {}
