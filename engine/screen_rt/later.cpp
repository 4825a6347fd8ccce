// The call point of screen customisation: until screens are customised, every field stands with
// the program's own clauses.
#include "engine/screen_rt/entry.h"

custom_entry* custom_for_field(uint32_t) { return nullptr; }
