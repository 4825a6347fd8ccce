// The key dispatcher: runs command keys wherever the program waits.
#include "foundation/alarm.h"
#include "foundation/hooks.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/shell.h"
#include "screen/state.h"

namespace {

[[noreturn]] void missing(const char* what) { fatal_msg("Internal error - no key command for %s", what); }

// The table in force until one is installed: each entry ends the program through fatal_msg, which
// names the command, so a key pressed too early is not silently swallowed.
constexpr key_commands none = {
    []() -> int { missing("field help"); },
    []() -> int { missing("help"); },
    []() -> int { missing("help without dictionary"); },
    []() -> int { missing("customise"); },
    []() -> int { missing("session information"); },
    [](int) -> int { missing("quick links"); },
    []() -> int { missing("report manager"); },
};

key_commands commands = none;

// Puts the missing command's end in every member left null.
template <class... F>
void fill_all(key_commands& c, F key_commands::*... members) {
    ((c.*members = c.*members ? c.*members : none.*members), ...);
}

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

// Unlike the default table, these commands do nothing and return 0, which key_command takes as the
// key having been used up.
key_commands key_commands_none() {
    key_commands c;
    c.field_help = c.context_help = c.help_no_dictionary = c.customise = c.show_session = c.report_manager =
        [] { return 0; };
    c.quick_links = [](int) { return 0; };
    return c;
}

void key_commands_install(const key_commands& installed) {
    commands = installed;
    fill_all(commands, &key_commands::field_help, &key_commands::context_help, &key_commands::help_no_dictionary,
             &key_commands::customise, &key_commands::show_session, &key_commands::quick_links,
             &key_commands::report_manager);
}

// Returns 0 when the command ran and the key is used up, a key code when the caller is to handle
// it, and -1 after KEY_EXITALL. A return from inside the switch leaves the input timer stopped.
int key_command(int code) {
    // Saved first, because input_timer_stop sets the countdown to 0.
    int32_t countdown = input_timeout_countdown;
    input_timer_stop();
    int result = 0;
    switch (code) {
    case KEY_HELP_SHIFT:
    case KEY_HELP:
    case KEY_HELP_CTRL: {
        // A field with its own help gets the Shift and Ctrl help keys back as KEY_HELP_SHIFT at
        // once; plain KEY_HELP comes back this way while help is already running, and otherwise
        // opens the context help.
        if (field_own_help && (code != KEY_HELP || help_running)) return KEY_HELP_SHIFT;
        if (single_key_flag && code == KEY_HELP_SHIFT) return KEY_HELP_SHIFT;
        if (help_running) {
            scr_beep();
            break;
        }
        help_running = 1;
        status_clear();
        int r = code == KEY_HELP_SHIFT ? commands.field_help()
                : code == KEY_HELP    ? commands.context_help()
                                      : commands.help_no_dictionary();
        help_running = 0;
        scr_resume(0);
        // Just the low 16 bits of the answer count: 65535 reads as -1. A negative answer hands the
        // key back, Ctrl help as KEY_HELP_SHIFT, and a result other than 0 also keeps the timer
        // from restarting below.
        if (int16_t(r) < 0) result = code == KEY_HELP_CTRL ? KEY_HELP_SHIFT : code;
        break;
    }
    case KEY_EXITALL:
        // The state -1 makes the waits refuse input until scr_clear_alarm, set to run after 10
        // seconds, puts it back to 0 and resumes the screen.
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
            commands.report_manager();
        });
        break;
    case KEY_PRINTSCR:
        guarded(printscr_running, [] { shell_calls.run_qtool(); });
        break;
    case KEY_STATUS:
        guarded(status_running, [] { commands.show_session(); });
        break;
    case KEY_MAIL:
        guarded(mail_running, [] {
            status_clear();
            scr_hook_shell(0);
            shell_calls.mail_desk_cmd();
        });
        break;
    case KEY_CUSTOMISE: commands.customise(); break;
    case KEY_MENU: shell_calls.run_shortcut_menu(); break;
    case KEY_FAV: shell_calls.run_favourites(); break;
    case KEY_QUICK_LINKS: commands.quick_links(0); break;
    case KEY_QUICK_LINKS_ADMIN: commands.quick_links(1); break;
    default:
        return code;
    }
    if (result == 0) {
        input_timeout_countdown = countdown;
        input_timer_start();
    }
    return result;
}
