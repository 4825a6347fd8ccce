// The development menu's program hooks: every end, normal or fatal, closes the screen when it
// was opened and ends the process with the code; messages are message boxes and the
// execute command's out-of-date question is asked on the screen.
#include "tools/tvxdevmenu/hooks.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/tvxdevmenu/screens.h"

bool dm_screen_open = false;

namespace {
void end_menu(int code) {
    end_program_once(code, [](int) {
        if (dm_screen_open && !scr_closed()) scr_close();
    });
}

scr_window* edit_host = nullptr;

bool open_edit_host() {
    edit_host = win_create(nullptr, 0, 24, 80, 0, 0);
    if (edit_host) win_set_title(edit_host, "");
    return edit_host != nullptr;
}

void close_edit_host() {
    if (edit_host) win_delete(edit_host);
    edit_host = nullptr;
}

int help_key() {
    scr_help("talvex", 0);
    return 0;
}
}  // namespace

void install_program_hooks() {
    program_hooks_install(program_hooks_common(end_menu, [](const char* text) { msg_show(text); }));
    key_commands keys = key_commands_none();
    keys.field_help = help_key;
    keys.context_help = help_key;
    key_commands_install(keys);
    dm_msg.show = [](const std::string& text) { msg_show(text.c_str()); };
    dm_msg.status = [](const std::string& text) { status_show(text.c_str()); };
    dm_msg.ask_yes_no = dm_screen_out_of_date;
    dm_msg.add_object = dm_add_object_menu;
    dm_msg.host_open = open_edit_host;
    dm_msg.host_close = close_edit_host;
}
