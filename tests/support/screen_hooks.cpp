#include "tests/support/screen_hooks.h"

#include "screen/keys.h"
#include "screen/shell.h"
#include "tests/support/support.h"

screen_hook_record screen_hooks_seen;

void reset_screen_hooks() { screen_hooks_seen = screen_hook_record{}; }

static int hook(int& counter, int result = 0) {
    ++counter;
    if (screen_hooks_seen.in_command) screen_hooks_seen.in_command();
    return result;
}

void install_test_key_commands() {
    key_commands keys;
    keys.field_help = [] { return hook(screen_hooks_seen.help_key, screen_hooks_seen.help_result); };
    keys.context_help = [] { return hook(screen_hooks_seen.help, screen_hooks_seen.help_result); };
    keys.help_no_dictionary = [] { return hook(screen_hooks_seen.help_alt, screen_hooks_seen.help_result); };
    keys.customise = [] { return hook(screen_hooks_seen.customise); };
    keys.show_session = [] { return hook(screen_hooks_seen.session); };
    keys.report_manager = [] { return hook(screen_hooks_seen.spooler); };
    keys.quick_links = [](int mode) {
        screen_hooks_seen.quick_links_mode = mode;
        return hook(screen_hooks_seen.quick_links);
    };
    key_commands_install(keys);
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
