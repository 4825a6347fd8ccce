// Least body until the real one lands with the data-grid columns and list helpers.
#include "screen/print.h"

void win_scrollbar_set(scr_window*, int) {}
