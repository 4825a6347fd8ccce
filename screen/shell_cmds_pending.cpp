// Least bodies until the shell's menu commands land.
#include "screen/keys.h"

int shell_menu() { return 0; }
int run_qtool() { return 0; }
int mail_desk_cmd() { return 0; }
int run_shortcut_menu() { return 0; }
int run_favourites() { return 0; }
