/*
 * Passes an EXTRACT block straight to do_extract and returns its result unchanged.
 */
#include "engine/extract_call.h"

#include "records/extract.h"

int run_extract(uint32_t block) { return do_extract(block); }
