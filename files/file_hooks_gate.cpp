#include "files/lib_services.h"
#include "foundation/txn_ctx.h"

// The record of the symbol file is held while it is current; a temporary record is one marked
// for removal.
int file_hooks_active() { return txn_current && !txn_current->temporary; }
