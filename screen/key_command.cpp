// The key dispatcher: runs command keys wherever the program waits.
#include "foundation/alarm.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/shell.h"
#include "screen/state.h"

namespace {
// Re-entry guards: the three help codes share one.
int help_running, shell_running, print_running, printscr_running, status_running, mail_running;

// Runs a guarded command; a key pressed while its command runs only beeps.
template <class F>
void guarded(int& guard, F command) {
    if (guard) {
        scr_beep();
        return;
    }
    guard = 1;
    command();
    guard = 0;
}
}  // namespace

int key_command(int code) {
    int32_t countdown = input_timeout_countdown;
    input_timer_stop();
    int result = 0;
    switch (code) {
    case KEY_HELP_SHIFT:
    case KEY_HELP:
    case KEY_HELP_CTRL: {
        if (field_own_help && (code != KEY_HELP || help_running)) return KEY_HELP_SHIFT;
        if (single_key_flag && code == KEY_HELP_SHIFT) return KEY_HELP_SHIFT;
        if (help_running) {
            scr_beep();
            break;
        }
        help_running = 1;
        status_clear();
        int r = code == KEY_HELP_SHIFT ? help_key_cmd() : code == KEY_HELP ? help_cmd() : help_alt_cmd();
        help_running = 0;
        scr_resume(0);
        if (int16_t(r) < 0) result = code == KEY_HELP_CTRL ? KEY_HELP_SHIFT : code;
        break;
    }
    case KEY_EXITALL:
        interrupt_state = -1;
        scr_quiet = 1;
        alarm_handler(scr_clear_alarm);
        alarm_seconds(10);
        return -1;
    case KEY_HOTKEY:
        guarded(shell_running, [] {
            status_flush();
            shell_calls.shell_menu();
            scr_resume(1);
        });
        break;
    case KEY_PRINT:
        guarded(print_running, [] {
            status_clear();
            run_spooler();
        });
        break;
    case KEY_PRINTSCR:
        guarded(printscr_running, [] { shell_calls.run_qtool(); });
        break;
    case KEY_STATUS:
        guarded(status_running, [] { session_info(); });
        break;
    case KEY_MAIL:
        guarded(mail_running, [] {
            status_clear();
            scr_hook_shell(0);
            shell_calls.mail_desk_cmd();
        });
        break;
    case KEY_CUSTOMISE: customise_screen(); break;
    case KEY_MENU: shell_calls.run_shortcut_menu(); break;
    case KEY_FAV: shell_calls.run_favourites(); break;
    case KEY_QUICK_LINKS: run_quick_links(0); break;
    case KEY_QUICK_LINKS_ADMIN: run_quick_links(1); break;
    default:
        return code;
    }
    if (result == 0) {
        input_timeout_countdown = countdown;
        input_timer_start();
    }
    return result;
}
