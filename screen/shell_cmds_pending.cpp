// Least bodies until the shell's menu commands land.
#include "screen/keys.h"

int shell_menu() { return 0; }
int run_qtool() { return 0; }
int mail_desk_cmd() { return 0; }
int run_shortcut_menu() { return 0; }
int run_favourites() { return 0; }

#include "screen/shell_pending.h"

int macro_capturing = 0;
int macro_count = 0;
int macro_play_key(int) { return 0; }
void macro_capture_key(int) {}
