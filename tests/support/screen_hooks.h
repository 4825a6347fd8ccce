// The command hooks of the key dispatcher for test programs, and a stand-in application shell
// for its menu commands: each counts its calls and runs the action a test gives it.
#pragma once

#include <functional>

struct screen_hook_record {
    int help_key = 0, help = 0, help_alt = 0, customise = 0, session = 0, quick_links = 0, spooler = 0;
    int shell = 0;                    // menu commands of the shell (shell_menu, run_qtool, ...)
    int quick_links_mode = -1;
    int help_result = 0;              // what the help hooks return
    std::function<void()> in_command; // run inside every hook (nested keys, waits)
};
extern screen_hook_record screen_hooks_seen;
void reset_screen_hooks();

// Installs the stand-in shell: its menu commands count in `shell`; it has no keyboard macros.
void install_test_shell();
