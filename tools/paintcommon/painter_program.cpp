// The painters' shared program parts.
#include "tools/paintcommon/painter_program.h"

#include <fstream>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"

// Installs a painter's end, message and help-key hooks, ends the run with -1 on an abort, and
// pages a help file in a window that is made once the file is open and deleted before returning.
void painter_hooks_install(void (*end)(int code), int (*help)()) {
    program_hooks_install(program_hooks_common(end, msg_show_flush, 1));
    key_commands k = key_commands_none();
    k.field_help = help;
    key_commands_install(k);
}

void painter_abort(int) { tidy_up(-1); }

help_paging page_help_file(const char* file_name, int top, int rows, const char* title, std::string* path) {
    install_root_once();
    *path = std::string(tvx_root()) + "bin/" + file_name;
    std::ifstream in(*path);
    if (!in) return HELP_NO_FILE;
    scr_window* w = win_create(nullptr, 0, 24, 80, 0, 0);
    if (!w) return HELP_NO_WINDOW;
    auto acknowledged = [title] { return msg_box(title, msg_text(26)) >= 0; };
    win_clear(w);
    int shown = 0;
    bool stopped = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 79) line.resize(79);
        // Checked before the next line is drawn, so a page is acknowledged here only when more
        // text follows. With rows 20, a 20-line file shows just the box after the loop, and a
        // 21-line file shows two.
        if (shown == rows) {
            if (!acknowledged()) {
                stopped = true;
                break;
            }
            win_clear_area_i(w, top, 0, rows, 80, 0);
            shown = 0;
        }
        win_put(w, 0, top + shown++, 0, line.c_str(), int(line.size()));
    }
    if (!stopped) acknowledged();
    win_delete(w);
    return HELP_SHOWN;
}
