// Least body until the real one lands: no object has a scroll list yet.
#include "records/neighbours_pending.h"

void scroll_reset(scroll_list*, int, int) {}
int scroll_put(scroll_list*, const void*, int) { return 0; }
void scroll_close_all() {}
