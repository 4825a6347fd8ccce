// Least bodies until the engine's screen run time lands: no Quick Links file, no filters,
// nothing to reposition.
#include "screen/runtime.h"

void close_quick_links() {}
int grid_filter_row() { return 0; }
void grid_reposition(scr_window*, int) {}
