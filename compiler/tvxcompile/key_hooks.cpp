// The key-command hooks of the screen library: the compiler has no help, customisation, quick
// links or spooler, so each command key is handled by doing nothing.
#include "screen/keys.h"

int help_alt_cmd() { return 0; }
int customise_screen() { return 0; }
int run_quick_links(int) { return 0; }
int run_spooler() { return 0; }
