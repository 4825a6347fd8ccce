// Least body until the real one lands: the Quick Links table is never open.
#include "records/engine_services.h"

void close_quick_links() {}
