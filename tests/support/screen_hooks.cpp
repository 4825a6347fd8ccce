#include "tests/support/screen_hooks.h"

#include "screen/keys.h"
#include "screen/shell.h"

screen_hook_record screen_hooks_seen;

void reset_screen_hooks() { screen_hooks_seen = screen_hook_record{}; }

static int hook(int& counter, int result = 0) {
    ++counter;
    if (screen_hooks_seen.in_command) screen_hooks_seen.in_command();
    return result;
}

int help_key_cmd() { return hook(screen_hooks_seen.help_key, screen_hooks_seen.help_result); }
int help_cmd() { return hook(screen_hooks_seen.help, screen_hooks_seen.help_result); }
int help_alt_cmd() { return hook(screen_hooks_seen.help_alt, screen_hooks_seen.help_result); }
int customise_screen() { return hook(screen_hooks_seen.customise); }
int session_info() { return hook(screen_hooks_seen.session); }
int run_spooler() { return hook(screen_hooks_seen.spooler); }
int run_quick_links(int mode) {
    screen_hooks_seen.quick_links_mode = mode;
    return hook(screen_hooks_seen.quick_links);
}

void install_test_shell() {
    shell_services s;
    s.shell_menu = [] { return hook(screen_hooks_seen.shell); };
    s.run_qtool = [] { return hook(screen_hooks_seen.shell); };
    s.mail_desk_cmd = [] { return hook(screen_hooks_seen.shell); };
    s.run_shortcut_menu = [] { return hook(screen_hooks_seen.shell); };
    s.run_favourites = [] { return hook(screen_hooks_seen.shell); };
    s.macro_play_key = [](int) { return 0; };
    s.macro_capture_key = [](int) {};
    s.macro_capture_cancel = [] {};
    shell_services_install(s);
}
